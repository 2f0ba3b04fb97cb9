#pragma once

#include <string>
#include <vector>

namespace quilltest {

// One run of a command-line program, without a shell: its exit status (-1 when it did not exit)
// and what it wrote. Root's power to read and write any file is dropped for the run, so that a
// read-only folder or an unreadable file fails the program as it fails anyone else.
struct ToolRun {
    ToolRun(const std::string& program, const std::vector<std::string>& args);

    // The first line the program wrote to standard error.
    std::string firstErrorLine() const;

    int status = -1;
    std::string out;
    std::string err;
};

}  // namespace quilltest
