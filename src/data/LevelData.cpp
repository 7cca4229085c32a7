#include "data/LevelData.h"

#include <array>
#include <cmath>

#include "data/Base64.h"
#include "data/GConstants.h"
#include "data/LevelText.h"
#include "data/Md5.h"
#include "data/Zlib.h"

namespace {

constexpr int kSize = 10;
constexpr int kLatticeSize = 11;

// Cuts a link such as "https://…/editor.php?level=B…" down to the level
// string; text with a "?" but no "level=" loses everything up to the "?".
std::string_view withoutLinkPrefix(std::string_view s) {
    const std::size_t question = s.find('?');
    if (question == std::string_view::npos) {
        return s;
    }
    const std::size_t level = s.find("level=", question);
    if (level != std::string_view::npos) {
        return s.substr(level + 6);
    }
    return s.substr(question + 1);
}

// The element letters in the order the formula lists them: C, H, N, O, P,
// S, then helium last and apart.
constexpr std::array<int, 7> kFormulaOrder = {4, 1, 3, 2, 5, 6, -1};

// round(v) = floor(v + 0.5), kept inside the int range for any double.
int roundHalfUp(double v) {
    const double r = std::floor(v + 0.5);
    return r > -1e9 && r < 1e9 ? static_cast<int>(r) : 0;
}

int atomIndexOfTile(int code) {
    for (const auto& [tile, atom] : GConstants::TILE_TO_ATOM) {
        if (tile == code) {
            return atom;
        }
    }
    return 0;
}

} // namespace

void LevelData::fromString(std::string_view levelString) {
    if (!tiles) {
        tiles.emplace(kSize, kSize);
    }
    std::string s(withoutLinkPrefix(levelString));
    if (s.empty()) {
        return;
    }

    // The identity covers the format letter and the padding, and is taken
    // from the text as given, not from a re-encoding.
    while (LevelText::utf16Length(s) % 4 != 1) {
        s += '=';
    }
    md5 = Md5::hex(s);

    const bool formatA = s[0] == 'A';
    const std::string_view body = std::string_view(s).substr(LevelText::utf8CharLength(s, 0));

    ByteStream stream;
    if (!formatA) {
        const Zlib::Inflated inflated = Zlib::inflate(Base64::decode(body), MAX_INFLATED_SIZE);
        if (inflated.status == Zlib::Status::TooLarge) {
            throw LevelStringError("the level data inflates to more than " +
                                   std::to_string(MAX_INFLATED_SIZE) + " bytes");
        }
        if (inflated.status != Zlib::Status::Ok) {
            throw LevelStringError("the level data is not a valid zlib stream");
        }
        stream = ByteStream(inflated.bytes);
    }

    std::array<int, 7> counts{};
    int heliumCount = 0;
    std::size_t letterPos = 0;
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            int value;
            if (formatA) {
                if (letterPos >= body.size()) {
                    throw LevelStringError("end of file: the level data ends early");
                }
                const std::size_t length = LevelText::utf8CharLength(body, letterPos);
                const std::size_t found =
                    length == 1 ? LETTERS.find(body[letterPos]) : std::string_view::npos;
                value = found == std::string_view::npos ? -1 : static_cast<int>(found);
                letterPos += length;
            } else {
                value = stream.readByte();
            }
            tiles->set(x, y, value);
            const int atom = atomIndexOfTile(value);
            if (atom == -1) {
                ++heliumCount;
            } else if (atom != 0) {
                ++counts[static_cast<std::size_t>(atom)];
            }
        }
    }

    // Counted from the cells as read, before format "A" turns its corner
    // codes into floor.
    std::string formula;
    for (const int atom : kFormulaOrder) {
        const int count = atom == -1 ? heliumCount : counts[static_cast<std::size_t>(atom)];
        if (count == 0) {
            continue;
        }
        formula += atom == -1 ? std::string(" He") : std::string(GConstants::ATOM_LETTERS[static_cast<std::size_t>(atom)]);
        if (count >= 2) {
            formula += std::to_string(count);
        }
    }
    atomCounts = formula;

    if (formatA) {
        AtoB();
        return;
    }
    splitters = readArray(stream);
    bonders = readArray(stream);
    rotators = readArray(stream);
}

void LevelData::AtoB() {
    splitters.clear();
    bonders.clear();
    rotators.clear();
    if (!tiles) {
        return;
    }
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            const int code = tiles->get(x, y);
            const bool splitter = code >= 11 && code <= 14;
            const bool bonder = code >= 16 && code <= 19;
            if (!splitter && !bonder) {
                continue;
            }
            tiles->set(x, y, 5);
            // The code names one of the cell's four corners.
            const int u = code % 5 - 1;
            const CornerPoint corner{static_cast<double>(x + u % 2), static_cast<double>(y + u / 2)};
            (splitter ? splitters : bonders).push_back(corner);
        }
    }
}

std::string LevelData::toString() const {
    ByteStream stream;
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            stream.writeByte(tiles ? tiles->get(x, y) : 0);
        }
    }
    writeArray(stream, splitters);
    writeArray(stream, bonders);
    // An absent rotator list reads back as empty, so an empty one is left out.
    if (!rotators.empty()) {
        writeArray(stream, rotators);
    }
    return std::string(VERSION) + Base64::encode(Zlib::compress(stream.bytes()));
}

std::vector<CornerPoint> LevelData::readArray(ByteStream& stream) {
    std::vector<CornerPoint> points;
    if (stream.bytesAvailable() == 0) {
        return points;
    }
    const int count = stream.readByte();
    for (int i = 0; i < count; ++i) {
        const int v = stream.readByte();
        // Bytes 121 to 127 and negative ones name no corner of the lattice;
        // they are dropped so that no reader indexes outside it.
        if (v >= 0 && v < kLatticeSize * kLatticeSize) {
            points.push_back({static_cast<double>(v % kLatticeSize), static_cast<double>(v / kLatticeSize)});
        }
    }
    return points;
}

void LevelData::writeArray(ByteStream& stream, const std::vector<CornerPoint>& points) {
    stream.writeByte(static_cast<int>(points.size()));
    for (const CornerPoint& p : points) {
        stream.writeByte(roundHalfUp(p.y) * kLatticeSize + roundHalfUp(p.x));
    }
}
