#pragma once
// Running outside checking programs (qpdf, pdftotext, unzip, xmllint,
// python3, LibreOffice) from the print tests: a command line and its output.
#include <filesystem>
#include <string>

#include "tests/support/run_command.h"

namespace printtest {

using Run = testsupport::CommandRun;

inline Run run(const std::string& command) { return testsupport::run_command(command); }
inline bool have(const std::string& program) { return testsupport::have_program(program); }

// LibreOffice, headless, in `dir` with arguments `args` (say a --convert-to).
// Its profile is dir/profile, so no two runs share one; a profile is first
// made by a start of its own, as the first start on a fresh profile is the
// one that falls over. Tests that call this carry the ctest lock "soffice"
// (kp_tests SOFFICE), so two never start at once.
inline Run soffice(const std::filesystem::path& dir, const std::string& args) {
    const std::filesystem::path profile = dir / "profile";
    const std::string office = "cd '" + dir.string() +
                               "' && timeout -k 10 240 soffice -env:UserInstallation=file://" +
                               profile.string() + " --headless --norestore --nologo --nolockcheck";
    if (!std::filesystem::exists(profile / "user")) run(office + " --terminate_after_init");
    return run(office + " " + args);
}

}  // namespace printtest
