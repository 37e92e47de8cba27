// Input of zeldump: the octets of a file or of standard input, taken as they
// are (BER, DER, ZELD), out of PEM armour, or from hexadecimal text. Each
// reader hands out octets in pieces, so a file of any size streams through.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace zeldump {

enum class InputForm { automatic, binary, pem, hex };

// Reads `file` in the given form (automatic: PEM when the first text is a
// "-----BEGIN" line, hex when the first block holds only hexadecimal digits
// and white space, else binary).
class Input {
 public:
    Input(FILE* file, InputForm form);

    // Stores up to `max` octets; 0 at the end or after an error.
    size_t read(std::byte* out, size_t max);

    InputForm form() const { return form_; }
    // Text of the error that ended the input early, empty when none.
    const std::string& error() const { return error_; }

 private:
    size_t raw(unsigned char* out, size_t max);
    bool fill();       // refills `pending_` from the file in the input's form
    bool fill_pem();
    bool fill_hex();

    FILE* file_;
    InputForm form_;
    std::vector<unsigned char> peek_;   // octets read while detecting the form
    size_t peek_pos_ = 0;
    std::vector<unsigned char> pending_;
    size_t pending_pos_ = 0;
    bool eof_ = false;
    std::string error_;
    // PEM state
    bool in_armour_ = false;
    std::string line_;
    unsigned long long line_no_ = 0;
    // hex state
    int half_ = -1;
    unsigned long long text_offset_ = 0;
};

}  // namespace zeldump
