/*
 * Encodes small AMF3 streams with AMF3Writer, decodes them again and checks the values, errors and
 * sizes that come out. Bare values go through readOne; shared object files are made by solFile
 * from a body of key and value pairs and go through parseFile. Text, members and dense items stay
 * in the AMF3Document, so a decoded text or container is looked up through the document it was
 * read into. Reference numbers count the strings, objects and traits written earlier, so adding or
 * moving a write changes what later references mean. A wrong header gives an empty result with a
 * problem text, a broken body throws AMF3Error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/AMF3Error.h"
#include "data/AMF3Reader.h"
#include "data/AMF3SharedObjectParser.h"
#include "data/AMF3Writer.h"

using amf3test::AMF3Writer;
using amf3test::solFile;
using Type = AMF3Value::Type;

namespace {

// One value read from the bytes a writer made; the reader must use them all.
struct Read {
    // The document comes back with the value because a text or container value holds an index into
    // it, not the contents.
    AMF3Document doc;
    AMF3Value value;
};
// The reader fills r.doc by reference, so the document must exist before the reader does. Bytes
// left over would mean that a length or count was decoded wrongly even where the value looks
// right, hence the check for the end.
Read readOne(const AMF3Writer& w) {
    Read r;
    AMF3Reader reader(w.bytes, r.doc);
    r.value = reader.readValue();
    EXPECT_TRUE(reader.atEnd()) << "stopped at byte " << reader.position() << " of " << w.bytes.size();
    return r;
}

// An empty result means the header was refused, and problem says why. Errors in the body pass
// through here as AMF3Error, so a caller that feeds broken bytes needs a catch.
std::optional<AMF3Document> parseFile(const std::vector<std::uint8_t>& file, std::string& problem) {
    return AMF3SharedObjectParser::parse(file, problem);
}

TEST(AMF3Reader, ScalarsDecodeAsThePublishedFormatDefinesThem) {
    struct Case {
        const char* name;
        std::function<void(AMF3Writer&)> write;
        Type type;
        double number;
        // True for a number stored as an AMF3 integer, false for one stored as a double; both
        // decode to Type::Number.
        bool integer;
    };
    // The integers sit on the edges of the variable-length form, which holds 7, 14, 21 and then 29
    // bits: 127 is the last to fit one byte, 128 needs two, 16384 three and 2097152 four. The 29
    // bits are signed, so the range runs from -268435456 to 268435455 and -1 takes all four bytes.
    // The two null rows must still leave number at 0 and integer false, since each row checks all
    // three fields.
    const Case cases[] = {
        {"undefined", [](AMF3Writer& w) { w.undefined(); }, Type::Null, 0, false},
        {"null", [](AMF3Writer& w) { w.null(); }, Type::Null, 0, false},
        {"zero", [](AMF3Writer& w) { w.integer(0); }, Type::Number, 0, true},
        {"one byte", [](AMF3Writer& w) { w.integer(127); }, Type::Number, 127, true},
        {"two bytes", [](AMF3Writer& w) { w.integer(128); }, Type::Number, 128, true},
        {"three bytes", [](AMF3Writer& w) { w.integer(16384); }, Type::Number, 16384, true},
        {"four bytes", [](AMF3Writer& w) { w.integer(2097152); }, Type::Number, 2097152, true},
        {"largest", [](AMF3Writer& w) { w.integer(0x0FFFFFFF); }, Type::Number, 268435455, true},
        {"minus one", [](AMF3Writer& w) { w.integer(-1); }, Type::Number, -1, true},
        {"smallest", [](AMF3Writer& w) { w.integer(-0x10000000); }, Type::Number, -268435456, true},
        {"double", [](AMF3Writer& w) { w.number(-2.75); }, Type::Number, -2.75, false},
        {"large double", [](AMF3Writer& w) { w.number(1e300); }, Type::Number, 1e300, false},
        {"date", [](AMF3Writer& w) { w.date(1.6e12); }, Type::Date, 1.6e12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AMF3Writer w;
        c.write(w);
        const Read r = readOne(w);
        EXPECT_EQ(r.value.type, c.type);
        // Exact equality works for the doubles too, because they travel as their eight bytes
        // without rounding.
        EXPECT_EQ(r.value.number, c.number);
        EXPECT_EQ(r.value.integer, c.integer);
    }
    AMF3Writer w;
    w.boolean(false).boolean(true).number(std::nan("")).text("").text("molécule");
    AMF3Document doc;
    AMF3Reader reader(w.bytes, doc);
    // One reader takes five values in a row from the same bytes. The declarators of one
    // declaration are evaluated from left to right, so the names match the write order.
    const AMF3Value f = reader.readValue(), t = reader.readValue(), nan = reader.readValue(), empty = reader.readValue(),
                    word = reader.readValue();
    EXPECT_TRUE(f.type == Type::Boolean && !f.boolean);
    EXPECT_TRUE(t.type == Type::Boolean && t.boolean);
    // NaN is unequal to itself, so it could not be a row of the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(nan.number));
    EXPECT_EQ(empty.type, Type::Text);
    EXPECT_EQ(doc.text(empty), "");
    EXPECT_EQ(doc.text(word), "molécule");
    EXPECT_TRUE(reader.atEnd());
}

TEST(AMF3Reader, ContainersHoldTheirValuesAndReferencesShareThem) {
    AMF3Writer w;
    // A mixed array: a named part, then a dense part holding an anonymous
    // object, a typed object, an object of the same traits by reference,
    // a reference to the object, a string reference, a byte array, XML, a
    // vector and a dictionary.
    w.array(9).key("name").text("water").key("count").integer(3).endNamed();
    // A container enters the object table when it opens, before its contents: the array is 0 and
    // this object 1. arrayRef(0) therefore names an array that is still being read, and the reader
    // must have registered it by then.
    w.object().key("x").integer(1).key("self").arrayRef(0).end();                  // object 1
    // The traits list px and py, whose values follow without keys in that order. The flag lets
    // extra named members such as z come after them, up to end.
    w.typedObject("Point", {"px", "py"}, true).integer(5).integer(6).key("z").integer(7).end(); // object 2
    // Traits have a table of their own: the anonymous object's are 0 and Point's are 1. These
    // traits allow extra members, so end must close that part even though it is empty here.
    w.objectOfTraits(1).integer(8).integer(9).end();                                 // object 3, traits 1
    w.objectRef(1);
    w.text("water");
    // The length is given because a plain C string would stop at the zero byte and leave nothing
    // to write.
    w.byteArray(std::string("\x00\xFF", 2));
    w.xml("<a/>");
    w.vectorInt({-5, 70000});
    // The entry with key 4 is dropped, yet its key and value must both be consumed, or readOne
    // would not reach the end of the bytes.
    w.dictionary(2).text("k").boolean(true).integer(4).boolean(false);
    const Read r = readOne(w);
    const AMF3Document& doc = r.doc;
    ASSERT_EQ(r.value.type, Type::Array);
    ASSERT_EQ(doc.members(r.value).size(), 2u);
    EXPECT_EQ(doc.text(*doc.member(r.value, "name")), "water");
    EXPECT_EQ(doc.member(r.value, "count")->number, 3);
    const auto items = doc.dense(r.value);
    ASSERT_EQ(items.size(), 9u);

    EXPECT_EQ(items[0].type, Type::Object);
    EXPECT_EQ(doc.member(items[0], "x")->number, 1);
    EXPECT_EQ(doc.member(items[0], "self")->index, r.value.index) << "refers back to the array holding it";
    EXPECT_EQ(doc.member(items[1], "px")->number, 5);
    EXPECT_EQ(doc.member(items[1], "py")->number, 6);
    EXPECT_EQ(doc.member(items[1], "z")->number, 7);
    EXPECT_EQ(doc.member(items[2], "px")->number, 8) << "the traits are shared";
    EXPECT_EQ(doc.member(items[2], "py")->number, 9);
    // z was an extra member of object 2 alone and not part of the traits, so sharing them does not
    // bring it along.
    EXPECT_EQ(doc.member(items[2], "z"), nullptr);
    EXPECT_EQ(items[3].index, items[0].index) << "the same object, not a copy";
    EXPECT_EQ(items[4].index, doc.member(r.value, "name")->index) << "the same text, not a copy";
    EXPECT_EQ(doc.bytes(items[5]), std::string("\x00\xFF", 2));
    EXPECT_EQ(items[6].type, Type::Xml);
    EXPECT_EQ(doc.bytes(items[6]), "<a/>");
    ASSERT_EQ(doc.dense(items[7]).size(), 2u);
    EXPECT_EQ(doc.dense(items[7])[0].number, -5);
    EXPECT_EQ(doc.dense(items[7])[1].number, 70000);
    ASSERT_EQ(doc.members(items[8]).size(), 1u) << "the key that is not text is left out";
    EXPECT_TRUE(doc.member(items[8], "k")->boolean);
    // Asking a value for what it does not have gives nothing.
    EXPECT_TRUE(doc.dense(items[0]).empty());
    EXPECT_TRUE(doc.members(items[4]).empty());
    EXPECT_EQ(doc.text(items[5]), "");
}

TEST(AMF3Reader, TextThatIsNotUtf8KeepsItsReadablePart) {
    AMF3Writer w;
    // The literals are split because a hex escape swallows every hex digit after it: written
    // together, \xFF and c would be read as one number.
    w.text("ab\xFF" "c\xED\xA0\x80" "d\xC3");
    const Read r = readOne(w);
    // EF BF BD is the replacement character U+FFFD. The stray FF becomes one; ED A0 80 would
    // encode a surrogate, which UTF-8 forbids, and becomes one for each of its three bytes; the C3
    // at the end waits for a second byte that never comes and becomes one.
    EXPECT_EQ(r.doc.text(r.value), "ab\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "d\xEF\xBF\xBD");
}

TEST(AMF3SharedObjectParser, ReadsThePairsOfAFile) {
    AMF3Writer w;
    w.key("list").array(2).key("named").integer(1).endNamed().text("a").text("b").pad();
    w.key("nested").object().key("inner").array(1).key("named").integer(2).endNamed().integer(3).end().pad();
    // The object table runs over the whole file: list is 0, nested 1 and inner 2.
    w.key("same").arrayRef(0).pad(); // the list again, from another pair
    w.key("last").text("list");      // no padding after the last pair
    std::string problem;
    const auto doc = parseFile(solFile(w.bytes), problem);
    ASSERT_TRUE(doc) << problem;
    ASSERT_EQ(doc->data().size(), 4u);
    const AMF3Value* list = doc->find("list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->type, Type::List) << "a top-level array keeps its dense list";
    EXPECT_EQ(doc->dense(*list).size(), 2u);
    EXPECT_TRUE(doc->members(*list).empty());
    const AMF3Value* inner = doc->member(*doc->find("nested"), "inner");
    EXPECT_EQ(inner->type, Type::Array) << "an array inside keeps both parts";
    EXPECT_EQ(doc->member(*inner, "named")->number, 2);
    EXPECT_EQ(doc->find("same")->type, Type::List);
    EXPECT_EQ(doc->find("same")->index, list->index);
    EXPECT_EQ(doc->text(*doc->find("last")), "list") << "the string table spans the pairs";

    // A later pair of one name wins.
    AMF3Writer twice;
    twice.key("k").integer(1).pad().key("k").integer(2).pad();
    EXPECT_EQ(parseFile(solFile(twice.bytes), problem)->find("k")->number, 2);
    // An empty body is a file with no pairs.
    EXPECT_TRUE(parseFile(solFile({}), problem)->data().empty());
}

TEST(AMF3SharedObjectParser, AWrongHeaderIsRefusedWithItsReason) {
    AMF3Writer w;
    w.key("k").integer(1).pad();
    std::vector<std::uint8_t> notTcso = solFile(w.bytes);
    // Bytes 6 to 9 spell TCSO, so this makes them TXSO and leaves the rest of the file intact.
    notTcso[7] = 'X';
    // The signature is right and only the encoding number is wrong, so this file must get past the
    // first check and be refused with the other message.
    const std::vector<std::uint8_t> amf0 = solFile(w.bytes, "quorvane", 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* problem;
    };
    const Case cases[] = {
        {"bytes 6 to 9 are not TCSO", notTcso, "Invalid Shared Object File!"},
        {"too short for a header", {0x00, 0xBF, 0, 0}, "Invalid Shared Object File!"},
        {"empty", {}, "Invalid Shared Object File!"},
        {"AMF0", amf0, "AMF3 Encoding Error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        // A file refused at its header is reported by the empty result and the exact problem text,
        // not by an exception.
        EXPECT_FALSE(parseFile(c.file, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

// Broken bodies: each is refused as a whole with a reason, quickly and
// without growing beyond the file.
TEST(AMF3SharedObjectParser, AMalformedBodyIsRefused) {
    // Gives the body bytes without a header, which the loop adds with solFile. byte, raw and u29
    // write pieces smaller than a whole value, so a length can promise more than follows.
    const auto body = [](const std::function<void(AMF3Writer&)>& write) {
        AMF3Writer w;
        write(w);
        return w.bytes;
    };
    std::vector<std::uint8_t> nested;
    nested.push_back(0x01); // empty key... so the name is the empty string
    // Each level takes three bytes: 0x09 opens an array, 0x03 is a count of one (1 << 1 | 1) and
    // 0x01 is the empty key that ends the named part. Following 100000 levels by recursion could
    // exhaust the stack, so the depth has to be checked on the way down.
    for (int i = 0; i < 100000; ++i) {
        nested.push_back(0x09);
        nested.push_back(0x03); // an array of one dense item
        nested.push_back(0x01);
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
        // A part of the expected message, so that a body refused for some other reason still fails
        // its row.
        const char* reason;
    };
    // The low bit of a length or count marks inline data and the rest is the size: 2001 promises
    // 1000 bytes where 2 follow, 0x0FFFFFFF promises 134217727 items, 201 promises 100 doubles
    // where one follows. With the low bit clear the rest is a table index, so 4 << 1 asks for
    // string 4 while the table holds only the key k. Object headers use more low bits for their
    // traits: 0x1FFFFFF3 announces 33554431 members, 3 << 2 | 1 refers to traits 3, and 0x07 marks
    // an externalizable class.
    const Case cases[] = {
        {"a value cut short", body([](AMF3Writer& w) { w.key("k").byte(0x05).raw("abc"); }), "needs more than"},
        {"no value after a key", body([](AMF3Writer& w) { w.key("k"); }), "ends inside a value"},
        {"a string longer than the file", body([](AMF3Writer& w) { w.key("k").byte(0x06).u29(2001).raw("ab"); }),
         "needs more than"},
        {"a huge dense count", body([](AMF3Writer& w) { w.key("k").byte(0x09).u29(0x0FFFFFFF).endNamed(); }),
         "needs more than"},
        {"a huge member list",
         body([](AMF3Writer& w) { w.key("k").byte(0x0A).u29(0x1FFFFFF3).string("C"); }), "needs more than"},
        {"a huge vector", body([](AMF3Writer& w) { w.key("k").byte(0x0F).u29(201).byte(0).float64(1); }),
         "needs more than"},
        {"a string reference past the table", body([](AMF3Writer& w) { w.key("k").byte(0x06).u29(4 << 1); }),
         "string reference 4 of 1"},
        {"an object reference past the table",
         body([](AMF3Writer& w) { w.key("k").object().key("again").objectRef(1).end(); }), "object reference 1 of 1"},
        {"a traits reference past the table",
         body([](AMF3Writer& w) { w.key("k").byte(0x0A).u29(3 << 2 | 1); }), "traits reference 3 of 0"},
        {"an externalizable object", body([](AMF3Writer& w) { w.key("k").byte(0x0A).u29(0x07).string("flex.X"); }),
         "externalizable class \"flex.X\""},
        {"an unknown marker", body([](AMF3Writer& w) { w.key("k").byte(0x12); }), "unknown type marker 18"},
        {"deep nesting", nested, "nest more than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        try {
            parseFile(solFile(c.body), problem);
            // Reached on any normal return, so an empty result with a problem text counts as a
            // failure here too.
            ADD_FAILURE() << "read without an error";
        } catch (const AMF3Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // A name of negative length.
    std::vector<std::uint8_t> file = solFile({});
    file[17] = 0x80;
    std::string problem;
    EXPECT_THROW(parseFile(file, problem), AMF3Error);
}

TEST(AMF3SharedObjectParser, ValuesNestUpToTheLimit) {
    for (int depth : {AMF3Reader::MAX_DEPTH, AMF3Reader::MAX_DEPTH + 1}) {
        SCOPED_TRACE(depth);
        AMF3Writer w;
        w.key("deep");
        // Each array has one dense item, the next array, and the integer sits in the innermost.
        // The integer adds no level, so MAX_DEPTH arrays are accepted and one more throws.
        for (int i = 0; i < depth; ++i) w.array(1).endNamed();
        w.integer(1).pad();
        std::string problem;
        if (depth <= AMF3Reader::MAX_DEPTH)
            EXPECT_TRUE(parseFile(solFile(w.bytes), problem));
        else
            EXPECT_THROW(parseFile(solFile(w.bytes), problem), AMF3Error);
    }
}

TEST(AMF3SharedObjectParser, EveryCutOfAGoodFileIsReadOrRefused) {
    const std::vector<std::uint8_t> file = amf3test::olderSave();
    for (std::size_t size = 0; size < file.size(); ++size) {
        // The cut gets a vector of exactly its own size, so no valid bytes lie behind its end to
        // hide a read that goes too far.
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        std::string problem;
        // A cut may give a document, an empty result with a problem text, or AMF3Error. An
        // exception of another type fails the test.
        try {
            if (!parseFile(cut, problem)) {
                EXPECT_FALSE(problem.empty());
            }
        } catch (const AMF3Error&) {
        }
    }
    std::string problem;
    // Shows that the uncut file is good; without this the loop could pass on refusals alone.
    EXPECT_TRUE(parseFile(file, problem));
}

TEST(AMF3SharedObjectParser, ReferencesNeverCopyWhatTheyReferTo) {
    // A long text and a long list, then thousands of references to each:
    // the document stays the size of the file.
    const std::string longText(100000, 'x');
    AMF3Writer w;
    w.key("text").text(longText).pad();
    w.key("list").array(20000).endNamed();
    for (int i = 0; i < 20000; ++i) w.integer(i);
    w.pad();
    w.key("refs").array(60000).endNamed();
    // Each round adds four bytes and two items. The key text is string 0, which makes the long
    // text string 1, and the list is the first object. The items alternate, with text at even
    // places and the list at odd ones.
    for (int i = 0; i < 30000; ++i) w.byte(0x06).u29(1 << 1).arrayRef(0); // the long text is string 1
    w.pad();
    const std::vector<std::uint8_t> file = solFile(w.bytes);
    std::string problem;
    const auto doc = parseFile(file, problem);
    ASSERT_TRUE(doc);
    // A value takes at least one byte of the file, so the count stays within the file size unless
    // references are expanded. Copying would give 30000 × 20000 = 600 million values and 30000 ×
    // 100000 = 3 billion bytes of text.
    EXPECT_LE(doc->valueCount(), file.size());
    EXPECT_LE(doc->textBytes(), file.size());
    const auto refs = doc->dense(*doc->find("refs"));
    ASSERT_EQ(refs.size(), 60000u);
    EXPECT_EQ(doc->text(refs[0]).size(), 100000u);
    EXPECT_EQ(doc->dense(refs[1]).size(), 20000u);
}

} // namespace
