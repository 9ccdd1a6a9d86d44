// Problem packages made for a test: files written into a scratch folder, or into a .zip's bytes
// (libzip, stored, so that what a test writes is what the archive holds).
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <zip.h>

namespace packages {

namespace fs = std::filesystem;

using CFiles = std::map<std::string, std::string>;

// A package that the reader takes: a statement, a sample and two hidden tests.
inline CFiles MinimalPackage() {
    return {
        {"problem.yaml", "name: Сумма\n"},
        {"problem_statement/problem.ru.md", "Сложите два числа.\n"},
        {"data/sample/1.in", "2\n3\n"},
        {"data/sample/1.ans", "5\n"},
        {"data/secret/01.in", "1\n1\n"},
        {"data/secret/01.ans", "2\n"},
        {"data/secret/02.in", "-4\n4\n"},
        {"data/secret/02.ans", "0\n"},
    };
}

// A folder of the test's own, removed with what it holds.
class CScratchFolder {
public:
    CScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kavro-package-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~CScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    fs::path path;
};

inline void WriteFiles(const fs::path& top, const CFiles& files) {
    for (const auto& [name, bytes] : files) {
        const fs::path file = top / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
}

inline std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An archive of the files under their names exactly as given (so "../x" and "/x" can be made);
// a name in `links` is a symbolic link whose target is its content.
inline std::string ZipBytes(const CFiles& files, const CFiles& links = {}) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    const auto add = [&](const std::string& name, const std::string& bytes, bool link) {
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (link)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (0120777u) << 16);
    };
    for (const auto& [name, bytes] : files)
        add(name, bytes, false);
    for (const auto& [name, bytes] : links)
        add(name, bytes, true);
    zip_close(archive);
    std::string bytes;
    if (zip_source_open(target) == 0) {
        char chunk[1 << 16];
        zip_int64_t n;
        while ((n = zip_source_read(target, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, static_cast<std::size_t>(n));
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace packages
