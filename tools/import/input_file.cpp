/*
 * Opens the named file or borrows standard input for the object's lifetime, and closes only what
 * it opened.
 */
#include "input_file.h"

#include <cerrno>
#include <cstring>

#include "core/fatal.h"

InputFile::InputFile(const std::string& path) : owned_(!path.empty() && path != "-") {
    file_ = owned_ ? std::fopen(path.c_str(), "rb") : stdin;
    if (file_ == nullptr) fatal("Error: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
}

InputFile::~InputFile() {
    if (owned_) std::fclose(file_);
}
