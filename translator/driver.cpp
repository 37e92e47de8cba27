// Command line, opening of the streams, banner, option summary and report.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "common/infooption.h"
#include "translator.h"

namespace zel::table {

// Does not return: it ends the process with status 1. allocate() and the bad_alloc handler in
// runZeltable() both come here, so either kind of allocation failure gives the same message and
// exit code.
void memoryExhausted() {
    std::fputs("Memory exhausted\n", stderr);
    std::exit(1);
}

// Returns zero-filled memory from calloc, so a block is released with free(), not delete. A null
// result means only that n was 0; a failed allocation never gets back to the caller.
void* allocate(size_t n) {
    if (n == 0) return nullptr;
    void* p = std::calloc(n, 1);
    if (p == nullptr) memoryExhausted();
    return p;
}

namespace {

// An empty name means the option was not given or was given without a name. That is enough for the
// files, but not for /B, where no name still asks for output on stdout, hence the separate
// debugFlag.
struct Options {
    std::string table, dat, c, header, test, error, debug;
    bool debugFlag = false;
};

void printUsage() {
    std::fputs(
        "\n Syntax:\n\tZELTABLE options\n\n Options:\n"
        "\t/Tfn\twhere fn is a path/filename for table file input\n"
        "\t\tdefault is standard input\n"
        "\t/Dfn\twhere fn is a path/filename for data file output\n"
        "\t\tdefault is no output\n"
        "\t/Cfn\twhere fn is a path/filename for output C data file\n"
        "\t\tdefault is no output\n"
        "\t/Efn\twhere fn is a path/filename for errors\n"
        "\t\tdefault is to the console (stdout)\n"
        "\t/Bfn\twhere fn is a path/filename for debugging output\n"
        "\t/Hfn\twhere fn is a path/filename for output C header file\n"
        "\t\tdefault is no output\n"
        "\t/Sfn\twhere fn is a path/filename for output TEST TOOL input file\n"
        "\t\tdefault is no output\n"
        "\n"
        "Note: options may be preceded with '-' instead of '/'\n"
        "Note: options are in any order; later options override earlier ones\n",
        stdout);
}

// Opens name with mode; a directory does not count as an openable file.
FILE* openFile(const std::string& name, const char* mode) {
    FILE* f = std::fopen(name.c_str(), mode);
    if (f == nullptr) return nullptr;
    struct stat st {};
    // On Linux fopen() can open a directory for reading and only the first read fails, so the type
    // is checked here to report it as an open error.
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// The pointers may be null for outputs not asked for, or may be stdin or stdout themselves, so
// they are closed through closeStream() and not with a bare fclose().
struct OpenFiles {
    Streams s;
    FILE* table = nullptr;
    FILE* debug = nullptr;
};

// Fills the options from the arguments and opens every file. 0 or 4.
int parseOptions(int argc, char** argv, Options& opt, OpenFiles& files) {
    // argv holds just the options, without the program name: the loop below treats argv[0] as an
    // argument.
    if (argc <= 0) {
        printUsage();
        return 4;
    }
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        // After "--" an argument is the table file, also one starting with "/".
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            opt.table = arg;
            continue;
        }
        if (arg[0] == '?') {
            printUsage();
            return 4;
        }
        if (arg[0] != '/' && arg[0] != '-') {
            std::printf("ZELT0404 Argument %s is unknown\n", arg);
            return 4;
        }
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
        // "/Tin.tbl" gives letter 'T' and name "in.tbl". For a lone "-" the terminator is already
        // at arg[1], so arg + 2 would point past the string; the name stays empty and the letter
        // '\0' ends in the default case.
        std::string name = arg[1] != '\0' ? std::string(arg + 2) : std::string();
        switch (letter) {
            case '?': printUsage(); return 4;
            case 'B':
                opt.debugFlag = true;
                // A bare /B keeps an earlier name: "/Bx /B" still writes to x. The other options
                // overwrite theirs, so "/Cx /C" ends with no C output.
                if (!name.empty()) opt.debug = name;
                break;
            case 'C': opt.c = name; break;
            case 'D': opt.dat = name; break;
            case 'E': opt.error = name; break;
            case 'H': opt.header = name; break;
            case 'S': opt.test = name; break;
            case 'T': opt.table = name; break;
            default: std::printf("ZELT0404 Argument %s is unknown\n", arg); return 4;
        }
    }

    // Failures are collected instead of returned at once, so one run reports every file that
    // cannot be opened.
    bool failed = false;
    files.s.err = stdout;
    // The error file comes first because the messages for the files opened through the lambda
    // below go to it. If it cannot be opened, err stays stdout.
    if (!opt.error.empty()) {
        if (FILE* f = openFile(opt.error, "w")) {
            files.s.err = f;
        } else {
            std::printf("ZELT0405 Error opening error output file, '%s'\n", opt.error.c_str());
            failed = true;
        }
    }
    FILE* err = files.s.err;
    // An empty name yields null without counting as a failure. The message is used as a printf
    // format and must hold exactly one %s, for the file name.
    auto open = [&](const std::string& name, const char* mode, const char* message) -> FILE* {
        if (name.empty()) return nullptr;
        FILE* f = openFile(name, mode);
        if (f == nullptr) {
            std::fprintf(err, message, name.c_str());
            failed = true;
        }
        return f;
    };
    files.s.cdata = open(opt.c, "w", "ZELT0406 Error opening C output data file, '%s'\n");
    files.s.header = open(opt.header, "w", "ZELT0407 Error opening C output header file, '%s'\n");
    files.table = opt.table.empty() ? stdin : open(opt.table, "r", "ZELT0408 Error opening table input file, '%s'\n");
    files.s.dat = open(opt.dat, "wb", "ZELT0409 Error opening dat output file, '%s'\n");
    files.s.test = open(opt.test, "w", "ZELT0411 Error opening TEST TOOL output file, '%s'\n");
    if (opt.debugFlag) {
        if (opt.debug.empty()) {
            files.debug = stdout;
        } else if ((files.debug = openFile(opt.debug, "w")) == nullptr) {
            std::printf("Error opening debug output file, '%s', file\n", opt.debug.c_str());
            failed = true;
        }
    }
    return failed ? 4 : 0;
}

// Reads the whole input stream. False on a read error.
bool readAll(FILE* f, std::string& out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread() returns 0 both at end of file and on an error; only ferror() tells them apart.
    return !std::ferror(f);
}

// The result may point into name, so it is valid only while that string lives unchanged.
const char* orWord(const std::string& name, const char* word) { return name.empty() ? word : name.c_str(); }

// Leaves stdin and stdout open, since other fields may share them, and nulls the pointer so that a
// second call does nothing.
void closeStream(FILE*& f) {
    if (f != nullptr && f != stdout && f != stdin) std::fclose(f);
    f = nullptr;
}

void printBannerLine() { std::printf("ZELTABLE ASN.1 Table Translator - %s\n", kVersionLine); }

int run(int argc, char** argv) {
    // A negative code means no information option was handled and the run goes on; any other value
    // is the exit code, returned before the banner is printed.
    if (int code = zel::infoOption(argc, argv, printUsage, printBannerLine); code >= 0) return code;
    std::fputs("\n", stdout);
    printBannerLine();
    std::fputs("\n", stdout);
    Options opt;
    OpenFiles files;
    if (parseOptions(argc, argv, opt, files) != 0) return 4;
    FILE* err = files.s.err;

    std::time_t now = std::time(nullptr);
    const char* date = std::ctime(&now);
    // ctime() ends its text with a newline, so the fallback is "\n" to keep the same line layout.
    std::fprintf(err, "\nTranslating %s on %s\n", orWord(opt.table, "standard input"), date ? date : "\n");
    std::fprintf(err, "\nOptions:\n");
    std::fprintf(err, "          table: %s\n", orWord(opt.table, "standard input"));
    std::fprintf(err, "            dat: %s\n", orWord(opt.dat, "none"));
    std::fprintf(err, "              c: %s\n", orWord(opt.c, "none"));
    std::fprintf(err, "              h: %s\n", orWord(opt.header, "none"));
    std::fprintf(err, "           test: %s\n", orWord(opt.test, "none"));
    std::fprintf(err, "          error: %s\n\n", orWord(opt.error, "standard output"));

    std::string input;
    if (!readAll(files.table, input)) {
        std::fprintf(err, "ZELT0412 Damaged table file: read error on '%s'\n", orWord(opt.table, "standard input"));
        return 4;
    }
    int result = translate(input, files.s);
    // A table error returns 4 without the closing report; other nonzero results are reported as
    // failed and returned unchanged.
    if (result == kTableError) return 4;
    if (result == kInternalError) std::fputs("ZELT0410 Internal Error\n", err);
    if (result == kOk)
        std::fprintf(err, "\nTable Translation ended\nReturn code %i\n", result);
    else
        std::fprintf(err, "\nTable Translation failed\nReturn code %i\n", result);

    // Closing comes after the report, as err is still written to until then.
    closeStream(files.s.dat);
    closeStream(files.s.err);
    closeStream(files.s.cdata);
    closeStream(files.s.header);
    closeStream(files.table);
    closeStream(files.s.test);
    closeStream(files.debug);
    return result;
}

}  // namespace

// Catches bad_alloc from anywhere in the run, such as the input string growing in readAll(), and
// ends it just as allocate() does.
int runZeltable(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        memoryExhausted();
    }
}

}  // namespace zel::table
