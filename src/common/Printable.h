// Bytes from a file made safe to print: a terminal never sees a control byte a file put there.
#pragma once

#include <string>
#include <string_view>

namespace huecast {

// Printable ASCII stays as it is; every other byte (NUL, ESC, DEL, bytes from 0x80) becomes
// "\xHH" with two capital hex digits. A backslash stays a backslash.
inline std::string Printable(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace huecast
