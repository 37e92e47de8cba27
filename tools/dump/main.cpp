// zeldump: decodes the elements of a BER or ZELD file against a type of the
// given module files and prints their values, or, without a type, the
// structure of the BER elements alone.
//
//   zeldump [options] [MODULEFILE...] [--type Module.Type] FILE
//
// Elements are read one after the other with memory bounded by the largest
// one. A failure prints one line on standard error, with the offset in the
// stream, the component path and the reason, after the elements decoded
// before it; the exit status is then 1 (2 for a usage or file error).
#include <zeled.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input.h"
#include "print.h"

namespace {

const char kUsage[] =
    "Usage: zeldump [OPTION]... [MODULEFILE]... [--type MODULE.TYPE] FILE\n"
    "Decode the elements of FILE (\"-\" for standard input) against a type of the\n"
    "module files and print their values; without --type, print the structure\n"
    "of the BER elements.\n"
    "\n"
    "  -t, --type MODULE.TYPE  the type of the elements (a bare TYPE is looked up\n"
    "                          in every module)\n"
    "      --zeld              FILE is a ZELD stream (needs --type)\n"
    "      --json              print each value as one line of JSON\n"
    "      --trace             print the library's trace of each tree\n"
    "      --input FORM        FILE is binary (BER, DER, ZELD), pem or hex text;\n"
    "                          auto (the default) tells them apart\n"
    "      --help              print this help and exit\n"
    "      --version           print the version and exit\n"
    "\n"
    "Exit status: 0 when every element decoded, 1 when one did not, 2 for a\n"
    "usage error or a file that cannot be read.\n";

// Only three of these can be asked for: structure has no option of its own, parse() falls back to
// it when no type is given.
enum class Output { value, json, trace, structure };

// Filled by parse() and read by run(). The initial values are what a command line without options
// gets.
struct Options {
    std::vector<std::string> modules;
    std::string file;
    // Empty means that no type was given, and run() then reads elements by their BER structure
    // alone.
    std::string type;
    bool zeld = false;
    Output output = Output::value;
    zeldump::InputForm form = zeldump::InputForm::automatic;
};

int usage_error(const std::string& message) {
    std::fprintf(stderr, "zeldump: %s\nTry 'zeldump --help' for more information.\n", message.c_str());
    return 2;
}

// Returns -1 when the options are good, else the exit status.
int parse(int argc, char** argv, Options& o) {
    // The role of an operand depends on its place, known only when all are read, so they are
    // gathered here first. The last is the input and the ones before it are modules: "a.asn b.asn
    // x.ber" gives two modules and the input x.ber.
    std::vector<std::string> files;
    bool options = true;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        // Takes the next argument as the option's value and moves k past it, so the loop does not
        // see it again. The value is taken as it stands, even when it starts with a dash. When
        // none is left it throws, which main() turns into a usage error.
        auto value = [&](const std::string& name) -> std::string {
            if (k + 1 >= argc) throw std::runtime_error("option '" + name + "' needs a value");
            return argv[++k];
        };
        // Tested before the options, so that "-" (standard input) and an empty argument count as
        // operands; the test for empty also has to come before a[0]. After "--" everything lands
        // here, which lets a file name start with a dash.
        if (!options || a == "-" || a.empty() || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--help") {
            // Acts at once: arguments after it are not looked at, and the checks below the loop do
            // not run, so no file is needed.
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("zeldump %s - %s\n", ZELDUMP_VERSION, ZEL_VERSION_STRING);
            return 0;
        } else if (a == "--type" || a == "-t") {
            o.type = value(a);
        } else if (a.rfind("--type=", 0) == 0) {
            // Skips the seven characters of "--type=", so "--type=M.T" gives "M.T".
            o.type = a.substr(7);
        } else if (a == "--zeld") {
            o.zeld = true;
        } else if (a == "--json") {
            // Output is one setting, so of --json and --trace the later one wins.
            o.output = Output::json;
        } else if (a == "--trace") {
            o.output = Output::trace;
        } else if (a == "--input" || a.rfind("--input=", 0) == 0) {
            std::string f = a == "--input" ? value(a) : a.substr(8);
            if (f == "auto") o.form = zeldump::InputForm::automatic;
            else if (f == "binary" || f == "ber" || f == "der") o.form = zeldump::InputForm::binary;
            else if (f == "pem") o.form = zeldump::InputForm::pem;
            else if (f == "hex") o.form = zeldump::InputForm::hex;
            else throw std::runtime_error("unknown input form '" + f + "'");
        } else {
            throw std::runtime_error("unknown option '" + a + "'");
        }
    }
    if (files.empty()) throw std::runtime_error("no input file");
    o.file = files.back();
    files.pop_back();
    o.modules = files;
    // Checked after the loop, so the order of the options on the command line does not matter.
    if (o.zeld && o.type.empty()) throw std::runtime_error("--zeld needs --type");
    if (!o.type.empty() && o.modules.empty()) throw std::runtime_error("--type needs a module file");
    // Without a type there are no values to print, so the default and --json both become the
    // structure dump; --trace stays, as it works on untyped trees too.
    if (o.type.empty() && o.output != Output::trace) o.output = Output::structure;
    return -1;
}

// The one line that reports a failure.
void report(const std::string& file, const zel::Error& e) {
    // The offset is left out when the error carries none, and an empty path stands for the element
    // itself. With both set the line reads like "zeldump: x.ber: offset 12: path a.b: reason
    // (function 5, detail)".
    const zel::Where& w = e.where();
    std::string line = "zeldump: " + file + ": ";
    if (w.offset) line += "offset " + std::to_string(*w.offset) + ": ";
    line += "path " + (w.path.empty() ? std::string("(the element)") : w.path) + ": " + e.text();
    line += " (" + e.function() + " " + std::to_string(e.code());
    if (!e.detail().empty()) line += ", " + e.detail();
    line += ")";
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Loads the modules, looks up the type and only then opens the input, so a bad module or type name
// ends with 2 before any input is read.
int run(const Options& o) {
    zel::Environment env;
    for (const std::string& m : o.modules) {
        try {
            env.load(m);
        } catch (const zel::Error& e) {
            std::fprintf(stderr, "zeldump: %s: %s\n", m.c_str(), e.text().c_str());
            return 2;
        }
    }
    zel::Type type;
    if (!o.type.empty()) {
        try {
            type = env.type(o.type);
        } catch (const zel::Error&) {
            std::fprintf(stderr, "zeldump: no type %s in the module files\n", o.type.c_str());
            return 2;
        }
    }

    // Opened in binary mode, so that no platform translates line ends inside the encoded octets.
    FILE* in = o.file == "-" ? stdin : std::fopen(o.file.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "zeldump: %s: %s\n", o.file.c_str(), std::strerror(errno));
        return 2;
    }
    zeldump::Input input(in, o.form);
    // The stream pulls its octets through this callback, which holds a reference to input; input
    // must therefore be declared first and outlive it.
    zel::Stream stream([&](std::byte* buf, size_t max) { return input.read(buf, max); });
    int status = 0;
    for (int element = 1; !stream.at_end(); ++element) {
        // Taken before decoding, because reading the element moves the stream's offset on.
        const uint64_t start = stream.offset();
        try {
            // In place, the trace shows each element's identifier and length octets.
            zel::Tree tree = o.type.empty() ? stream.next_structure(env, zel::Mode::ber_in_place)
                                            : stream.next(type, o.zeld ? zel::Mode::zeld : zel::Mode::ber_in_place);
            switch (o.output) {
                case Output::value:
                    // Reached only with a type: parse() has replaced Output::value by the
                    // structure dump when none was given, so type is set here.
                    std::printf("-- element %d at offset %llu: %s.%s\n", element, static_cast<unsigned long long>(start),
                                std::string(type.module_name()).c_str(), type.name().c_str());
                    zeldump::print_value(stdout, tree.root());
                    break;
                case Output::json: zeldump::print_json(stdout, tree.root()); break;
                case Output::trace: tree.print(stdout); break;
                case Output::structure: zeldump::print_structure(stdout, tree.root(), start); break;
            }
        } catch (const zel::Error& e) {
            // Pushes out the values printed so far, so that they come before the error line when
            // both streams go to the same place.
            std::fflush(stdout);
            // Input that is no PEM or hex text cuts the stream short: say so.
            if (input.error().empty()) report(o.file, e);
            status = 1;
            // There is no attempt to find the start of a next element; the first failure ends the
            // run.
            break;
        }
    }
    std::fflush(stdout);
    // Checked outside the loop as well, because read() returns 0 both at the end and after an
    // error, so a broken input can look like a normal end of the stream and raise no exception.
    if (!input.error().empty()) {
        std::fprintf(stderr, "zeldump: %s: offset %llu: %s\n", o.file.c_str(),
                     static_cast<unsigned long long>(stream.offset()), input.error().c_str());
        status = 1;
    }
    if (in != stdin) std::fclose(in);
    // The error flag of stdout stays set, so this one test after the flush covers every earlier
    // print, such as on a full disk. It outranks the decoding status.
    if (std::ferror(stdout) != 0) {
        std::fprintf(stderr, "zeldump: write error on standard output\n");
        return 2;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        int rc = parse(argc, argv, o);
        // Zero or more is a finished run, as after --help; -1 means go on. run() stays outside the
        // try, so its exceptions are not reported as usage errors.
        if (rc >= 0) return rc;
    } catch (const std::runtime_error& e) {
        return usage_error(e.what());
    }
    return run(o);
}
