// Readers for zeldump's input forms; see input.h.
#include "input.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zeldump {

namespace {

// Bounds one read of hex text; two digits make an octet, so a call to fill_hex yields at most half
// this many octets.
constexpr size_t kBlock = 64 * 1024;

// Needs at least one digit, so an empty or all-blank block is not taken for hex.
bool is_hex_text(const std::vector<unsigned char>& b) {
    bool digit = false;
    for (unsigned char c : b) {
        if (std::isxdigit(c)) digit = true;
        else if (!std::isspace(c)) return false;
    }
    return digit;
}

// Leading white space is skipped. The length test comes before memcmp, so a block shorter than the
// marker is rejected without reading past its end.
bool starts_pem(const std::vector<unsigned char>& b) {
    size_t k = 0;
    while (k < b.size() && std::isspace(b[k])) ++k;
    static const char kBegin[] = "-----BEGIN";
    return b.size() - k >= sizeof kBegin - 1 && std::memcmp(b.data() + k, kBegin, sizeof kBegin - 1) == 0;
}

int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A form given by the caller is kept and nothing is read ahead. Otherwise up to 4096 octets
// decide: PEM first, then hex, and binary for the rest, including an empty file.
Input::Input(FILE* file, InputForm form) : file_(file), form_(form) {
    if (form_ != InputForm::automatic) return;
    peek_.resize(4096);
    // The second resize cuts the block to what was read, so raw() hands out no filler octets.
    peek_.resize(std::fread(peek_.data(), 1, peek_.size(), file_));
    if (starts_pem(peek_)) form_ = InputForm::pem;
    else if (is_hex_text(peek_)) form_ = InputForm::hex;
    else form_ = InputForm::binary;
}

// Octets of the file, the detection block first.
size_t Input::raw(unsigned char* out, size_t max) {
    // The octets used for detection must be replayed, as the file position is already past them. A
    // call stops at the end of this block, so a binary read can be short before the end of the
    // file.
    if (peek_pos_ < peek_.size()) {
        size_t n = std::min(max, peek_.size() - peek_pos_);
        std::memcpy(out, peek_.data() + peek_pos_, n);
        peek_pos_ += n;
        return n;
    }
    return std::fread(out, 1, max, file_);
}

size_t Input::read(std::byte* out, size_t max) {
    if (form_ == InputForm::binary) return raw(reinterpret_cast<unsigned char*>(out), max);
    size_t done = 0;
    while (done < max) {
        if (pending_pos_ == pending_.size()) {
            pending_.clear();
            pending_pos_ = 0;
            // A successful fill may add nothing, as with a hex block of white space alone, so the
            // loop tests pending_ again instead of copying at once.
            if (eof_ || !fill()) break;
            continue;
        }
        size_t n = std::min(max - done, pending_.size() - pending_pos_);
        std::memcpy(out + done, pending_.data() + pending_pos_, n);
        pending_pos_ += n;
        done += n;
    }
    return done;
}

bool Input::fill() { return form_ == InputForm::pem ? fill_pem() : fill_hex(); }

// One line at a time: text outside the armour is skipped, base64 lines
// inside it are decoded (a line may hold any multiple of four characters).
bool Input::fill_pem() {
    unsigned char buf[4096];
    // Lines are taken until one yields octets, so a true result means pending_ has data.
    while (pending_.empty()) {
        line_.clear();
        bool got = false;
        for (;;) {
            size_t n = raw(buf, 1);
            if (n == 0) break;
            got = true;
            if (buf[0] == '\n') break;
            if (buf[0] != '\r') line_.push_back(static_cast<char>(buf[0]));
            // Caps the memory a file without line ends can take. line_no_ still counts finished
            // lines, hence the + 1 in the message.
            if (line_.size() > 65536) {
                error_ = "PEM line " + std::to_string(line_no_ + 1) + " is too long";
                eof_ = true;
                return false;
            }
        }
        // Only the end of the file leaves got false; an empty line or a last line without a
        // newline sets it.
        if (!got) {
            if (in_armour_) error_ = "PEM armour without its END line";
            eof_ = true;
            return false;
        }
        ++line_no_;
        if (line_.rfind("-----BEGIN", 0) == 0) {
            in_armour_ = true;
            continue;
        }
        if (line_.rfind("-----END", 0) == 0) {
            in_armour_ = false;
            continue;
        }
        if (!in_armour_) continue;
        // The bit accumulator starts afresh on each line, so bits left over at a line's end are
        // dropped.
        uint32_t acc = 0;
        int bits = 0;
        for (char ch : line_) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '=' || std::isspace(c)) continue;
            int v = base64_value(c);
            if (v < 0) {
                // Header lines of the armour ("Proc-Type: ...") carry a colon.
                if (line_.find(':') != std::string::npos && pending_.empty()) break;
                error_ = "PEM line " + std::to_string(line_no_) + ": not base64";
                eof_ = true;
                return false;
            }
            acc = (acc << 6) | static_cast<uint32_t>(v);
            bits += 6;
            // Example: "MAM=" gives 12, 0, 12. After 12 bits the octet 30 goes out and 4 bits
            // stay; after the third character 03 goes out, and the 2 bits left are padding.
            if (bits >= 8) {
                bits -= 8;
                pending_.push_back(static_cast<unsigned char>(acc >> bits));
            }
        }
    }
    return true;
}

// Pairs of hexadecimal digits; white space anywhere between them.
bool Input::fill_hex() {
    unsigned char buf[kBlock];
    size_t n = raw(buf, sizeof buf);
    if (n == 0) {
        // An unpaired digit is an error only here, since its partner could have come in a later
        // block.
        if (half_ >= 0) error_ = "hex text ends inside an octet";
        eof_ = true;
        return false;
    }
    // text_offset_ advances over white space too and runs on across blocks, so the message gives a
    // position in the whole text.
    for (size_t k = 0; k < n; ++k, ++text_offset_) {
        if (std::isspace(buf[k])) continue;
        int v = hex_value(buf[k]);
        if (v < 0) {
            error_ = "hex text: not a hexadecimal digit at character " + std::to_string(text_offset_);
            eof_ = true;
            // Octets decoded before the bad character are still delivered; eof_ then stops the
            // next fill.
            return !pending_.empty();
        }
        // half_ holds the first digit of a pair, or a negative value for none, and survives
        // between calls: 8 ending one block and 2 opening the next give 82.
        if (half_ < 0) {
            half_ = v;
        } else {
            pending_.push_back(static_cast<unsigned char>(half_ << 4 | v));
            half_ = -1;
        }
    }
    return true;
}

}  // namespace zeldump
