// An input file of the import, open for reading and closed however the reading ends
// (a harness that runs the import in-process leaves a fatal error by an exception).
#pragma once

#include <cstdio>
#include <string>

class InputFile {
public:
    // Empty or "-": standard input, which is left open. Ends the process with a message
    // when the file cannot be opened.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
    bool owned_;
};
