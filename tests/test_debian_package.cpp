// The Debian package that `cpack -G DEB` makes from the build: built by the test into a directory of its own
// (nothing is installed), then its file list, its dependencies, its manual page (sections, every option of the
// help, groff without warnings), its desktop entry (valid, opening a run's folder in a terminal) and the program
// it holds are checked.
#include <gtest/gtest.h>

#include <dirent.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The package built once for the suite, and the tree it unpacks to.
class DebianPackage : public testing::Test {
protected:
    // GoogleTest runs this before the suite's first test. A failed build is not asserted here: it
    // leaves package null, which SetUp turns into a failure of each test, with cpack's report.
    static void SetUpTestSuite() {
        workDir = new std::string(makeTempDir());
        const ProcessResult_t r = runProgram(CPACK_COMMAND, {"-G", "DEB", "--config", CPACK_CONFIG, "-B", *workDir});
        // Both streams are kept even when cpack succeeds, because SetUp prints them if no .deb
        // turns up.
        cpackReport = new std::string(r.out + r.err);
        if (r.status != 0) return;
        DIR* d = opendir(workDir->c_str());
        // When opendir fails the condition yields null at once, so the loop body never runs;
        // otherwise it ends when readdir returns null.
        while (const dirent* e = d != nullptr ? readdir(d) : nullptr) {
            const std::string name = e->d_name;
            // The length is tested first because size() - 4 would wrap round for "." and "..", and
            // substr would then throw. "a.deb" passes (5 > 4, and its last four characters are
            // ".deb"), a bare ".deb" does not.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".deb")
                package = new std::string(*workDir + "/" + name);
        }
        if (d != nullptr) closedir(d);
        // Extracts the files only; root() is where the tests find them.
        if (package != nullptr) runProgram("/usr/bin/dpkg-deb", {"-x", *package, *workDir + "/root"});
    }
    static void TearDownTestSuite() {
        // Must come before the deletes, since the path is read from workDir.
        runProgram("/usr/bin/rm", {"-rf", *workDir});
        delete workDir;
        delete cpackReport;
        delete package;
        // If the suite is set up again in the same process, a stale package pointer would get past
        // the check in SetUp.
        workDir = cpackReport = package = nullptr;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can dereference
    // package without a check of their own.
    void SetUp() override { ASSERT_NE(package, nullptr) << "cpack made no package:\n" << *cpackReport; }

    static std::string root() { return *workDir + "/root"; }
    // Returns only the decompressed text, not gzip's status, so a failure shows up as an empty
    // page.
    static std::string manPage() {
        return runProgram("/usr/bin/gzip", {"-dc", root() + "/usr/share/man/man1/dravik.1.gz"}).out;
    }

    static std::string* workDir;
    static std::string* cpackReport;
    // Null means that no package was made.
    static std::string* package;
};

std::string* DebianPackage::workDir = nullptr;
std::string* DebianPackage::cpackReport = nullptr;
std::string* DebianPackage::package = nullptr;

}  // namespace

TEST_F(DebianPackage, HoldsTheProgramItsManualPageAndItsDesktopEntryUnderUsr) {
    const ProcessResult_t list = runProgram("/usr/bin/dpkg-deb", {"-c", *package});
    ASSERT_EQ(list.status, 0) << list.err;
    std::set<std::string> files;
    // Listing lines start with the permissions, so a leading 'd' marks a directory. The path
    // follows the last space: "-rwxr-xr-x ... ./usr/bin/dravik" gives "./usr/bin/dravik".
    for (const std::string& line : splitLines(list.out))
        if (!line.empty() && line[0] != 'd') files.insert(line.substr(line.rfind(' ') + 1));
    // Set equality ignores the listing order but fails on an extra file as well as on a missing
    // one.
    EXPECT_EQ(files, (std::set<std::string>{"./usr/bin/dravik", "./usr/share/man/man1/dravik.1.gz",
                                            "./usr/share/applications/dravik.desktop"}))
        << list.out;
    const ProcessResult_t version = runProgram(root() + "/usr/bin/dravik", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("version: 0.9.5+"), std::string::npos) << version.out;
}

TEST_F(DebianPackage, DependsOnTheLibrariesItLinksAndThePackagesItOpensAtRunTime) {
    // Asked for two fields, dpkg-deb prints each with its name in front, which the searches below
    // count on.
    const ProcessResult_t fields = runProgram("/usr/bin/dpkg-deb", {"-f", *package, "Package", "Depends"});
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: dravik\n"), std::string::npos) << fields.out;
    // The leading space ties each name to its start in the list; the end stays open because a
    // version restriction may follow.
    for (const char* dependency :
         {"libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-gfx-1.0-0", "libtinyxml2-9", "libepoxy0", "libfreetype6",
          "libstdc++6", "libc6", "fonts-liberation2", "libgl1", "libegl1", "libgl1-mesa-dri"})
        EXPECT_NE(fields.out.find(std::string(" ") + dependency), std::string::npos) << dependency << "\n"
                                                                                     << fields.out;
}

TEST_F(DebianPackage, ManualPageHasItsSectionsInOrderAndEveryOptionOfTheHelp) {
    const std::string page = manPage();
    ASSERT_FALSE(page.empty());
    std::vector<std::string> sections, subsections;
    for (const std::string& line : splitLines(page)) {
        // rfind with position 0 tests for a prefix: ".SH NAME" gives "NAME".
        if (line.rfind(".SH ", 0) == 0) sections.push_back(line.substr(4));
        if (line.rfind(".SS ", 0) == 0) subsections.push_back(line.substr(4));
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES",
                                                  "EXIT STATUS", "EXAMPLES"}));
    EXPECT_EQ(subsections, (std::vector<std::string>{"2D map", "3D map", "Chronogram"}));
    EXPECT_NE(page.find(".TH DRAVIK 1 "), std::string::npos);

    const std::string help = runDravik({"--help"}).out;
    const std::regex longOption("--([A-Za-z0-9_]+)");
    int options = 0;
    // The iterator points into help, which therefore has to be a named variable that outlives the
    // loop.
    for (std::sregex_iterator m(help.begin(), help.end(), longOption), end; m != end; ++m) {
        options++;
        // The page source writes each dash as \-, so "--help" is looked up as \-\-help.
        EXPECT_NE(page.find("\\-\\-" + (*m)[1].str()), std::string::npos) << (*m)[0].str() << " is not in the page";
    }
    // Keeps the loop from passing on an empty help text; repeated mentions of an option count each
    // time.
    EXPECT_GE(options, 14);
}

TEST_F(DebianPackage, ManualPageFormatsWithoutWarnings) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/dravik.1", manPage());
    // -ww enables all warnings and -z drops the formatted output. Warnings alone leave the status
    // at 0, hence the check on stderr.
    const ProcessResult_t r = runProgram("/usr/bin/groff", {"-man", "-Tutf8", "-ww", "-z", dir + "/dravik.1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(DebianPackage, DesktopEntryIsValidAndOpensARunFolderInATerminal) {
    const std::string entry = root() + "/usr/share/applications/dravik.desktop";
    const ProcessResult_t r = runProgram("/usr/bin/desktop-file-validate", {entry});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The validator can print warnings or hints and still exit with 0, so its output must be empty
    // too.
    EXPECT_EQ(r.out + r.err, "");
    const std::vector<std::string> lines = splitLines(readFile(entry));
    // Whole lines are compared, so added text fails. %f stands for the one path being opened, and
    // inode/directory is the MIME type of folders.
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Exec=dravik -D %f", "Terminal=true",
                             "MimeType=inode/directory;", "NoDisplay=true"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}
