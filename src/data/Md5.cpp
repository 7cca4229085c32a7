/*
 * Hashes the text's bytes with the system MD5 routine and drops the digest's terminating null.
 */
#include "data/Md5.h"

#include <sys/types.h>

#include <md5.h>

std::string Md5::hex(std::string_view text) {
    char digest[MD5_DIGEST_STRING_LENGTH];
    MD5Data(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), digest);
    return std::string(digest, MD5_DIGEST_STRING_LENGTH - 1);
}
