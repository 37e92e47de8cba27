// Loads the certificates that Debian's ca-certificates package installs and
// turns their PEM text into DER octets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zeltest {

inline constexpr const char kCertDir[] = "/usr/share/ca-certificates/mozilla";

struct Cert {
    std::string name;
    std::vector<unsigned char> der;
};

// Base64 body of the first PEM block in `pem`; empty when there is none or
// when it holds a character outside the alphabet.
inline std::vector<unsigned char> pemToDer(const std::string& pem) {
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::string end = "-----END CERTIFICATE-----";
    size_t b = pem.find(begin);
    if (b == std::string::npos) return {};
    b += begin.size();
    size_t e = pem.find(end, b);
    if (e == std::string::npos) return {};
    std::vector<unsigned char> out;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = b; i < e; ++i) {
        char c = pem[i];
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=' || c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        else return {};
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>(acc >> bits));
        }
    }
    return out;
}

// Every *.crt of the directory, sorted by file name.
inline std::vector<Cert> loadCerts(const std::string& dir = kCertDir) {
    std::vector<Cert> certs;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".crt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        certs.push_back({entry.path().filename().string(), pemToDer(text.str())});
    }
    std::sort(certs.begin(), certs.end(), [](const Cert& a, const Cert& b) { return a.name < b.name; });
    return certs;
}

}  // namespace zeltest
