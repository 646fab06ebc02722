#pragma once
// Running outside checking programs (qpdf, pdftotext, unzip, xmllint,
// python3) from the print tests: a command line and its output.
#include <string>

#include "tests/support/run_command.h"

namespace printtest {

using Run = testsupport::CommandRun;

inline Run run(const std::string& command) { return testsupport::run_command(command); }
inline bool have(const std::string& program) { return testsupport::have_program(program); }

}  // namespace printtest
