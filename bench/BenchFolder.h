#pragma once
// The program folder a bench starts the client in: a copy of the shipped dist/ with the formula
// store the build compiled, as an installation ships it, the current directory while the client
// runs, with the user's settings inside it and several instances allowed. The bench's CMake
// entry names LIRANO_DIST and LIRANO_FORMULA_STORE.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Ini.h"

inline void EnterProgramFolder(const std::filesystem::path& dir) {
    std::filesystem::copy(LIRANO_DIST, dir, std::filesystem::copy_options::recursive);
    for (const char* f : { "former.idx", "former.con" })
        std::filesystem::copy_file(std::string(LIRANO_FORMULA_STORE) + f, dir / f);
    std::filesystem::current_path(dir);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    WritePrivateProfileString("System", "LrMultiRun", "62817", (dir / "vmClient.INI").c_str());
}
