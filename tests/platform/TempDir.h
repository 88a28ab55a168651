/*
 * Ties a folder's life to an object: the constructor makes it under the system's temporary
 * directory, the destructor deletes it, and operator/ builds the paths that Write and Read take.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random numbers keep test processes running side by side in separate folders.
        m_path = std::filesystem::temp_directory_path() / ("lirano-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        // With an error code, a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Native (UTF-8, '/') path of a name inside the folder.
    std::string operator/(const std::string& rel) const { return (m_path / rel).string(); }

    static void Write(const std::string& nativePath, const std::string& bytes) {
        std::ofstream(nativePath, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& nativePath) {
        // A file that can't be opened reads as an empty string.
        std::ifstream in(nativePath, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path m_path;
};
