// Reading problem packages, folders and .zip alike: what the layout gives, and every refusal with
// its file and reason; the bounds of what is taken in, and nothing that leaves the package.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/CProblemPackage.h"
#include "document/EPackage.h"
#include "document/PackageZip.h"
#include "support/PackageFiles.h"
#include "text/Cp1251.h"

namespace {

using namespace packages;

// The refusal's text in UTF-8, or "" when the package was read.
std::string RefusalOf(const std::string& path) {
    try {
        ReadProblemPackage(path);
    } catch (const EPackage& refused) {
        return cp1251::ToUtf8(refused.Text());
    }
    return "";
}

std::string RefusalOfZip(const std::string& bytes) {
    try {
        ParseProblemPackage(ReadPackageZipBytes(bytes, "task.zip"));
    } catch (const EPackage& refused) {
        return cp1251::ToUtf8(refused.Text());
    }
    return "";
}

TEST(ProblemPackage, ReadsWhatTheLayoutGives) {
    CScratchFolder folder;
    CFiles files = MinimalPackage();
    files["problem.yaml"] = "name:\n  en: Sum\n  ru: Сумма\nuuid: 1234\n"
                            "limits:\n  time_limit: 2.5\n  output: 2\n  memory: 64\n"
                            "validator_flags: float_tolerance 1e-4\n";
    files["problem_statement/problem.en.md"] = "Add.\n";
    files["problem_statement/problem.ru.md"] = "\xEF\xBB\xBFСложите.\n";
    files["data/secret/group/03.in"] = "5\n5\n";
    files["data/secret/group/03.ans"] = "10\n";
    files["data/secret/group/testdata.yaml"] = "output_validator_flags: case_sensitive\n";
    files["submissions/accepted/sum.kvr"] = "not read";
    files[".git/config"] = "left out";
    WriteFiles(folder.path, files);

    const CProblemPackage package = ReadProblemPackage(folder.path.string());
    EXPECT_EQ(package.name, "Сумма");
    EXPECT_EQ(package.uuid, "1234");
    EXPECT_EQ(package.statement, "Сложите.\n");
    EXPECT_EQ(package.statementFile, "problem_statement/problem.ru.md");
    EXPECT_DOUBLE_EQ(package.timeLimitSeconds, 2.5);
    EXPECT_EQ(package.outputLimitBytes, std::size_t{2} << 20);
    EXPECT_EQ(package.memoryLimitBytes, std::size_t{64} << 20);
    ASSERT_EQ(package.tests.size(), 4u);
    EXPECT_EQ(package.SampleCount(), 1u);
    const char* const names[] = {"sample/1", "secret/01", "secret/02", "secret/group/03"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(package.tests[i].name, names[i]);
    EXPECT_TRUE(package.tests[0].sample);
    EXPECT_EQ(package.tests[0].input, "2\n3\n");
    EXPECT_EQ(package.tests[0].answer, "5\n");
    EXPECT_EQ(package.tests[1].validator, (CValidatorOptions{false, false, 1e-4, 1e-4}));
    // A group's own flags come after the package's.
    EXPECT_EQ(package.tests[3].validator, (CValidatorOptions{true, false, 1e-4, 1e-4}));
}

TEST(ProblemPackage, TakesItsDefaultsAndTheNamesOfTheDatedVersions) {
    CScratchFolder folder;
    CFiles files = MinimalPackage();
    files.erase("problem_statement/problem.ru.md");
    files["problem.yaml"] = "problem_format_version: 2025-09\nuuid: x\nname: Sum\n";
    files["statement/problem.en.md"] = "Add.\n";
    files["data/secret/test_group.yaml"] = "output_validator_args: [float_tolerance, '0.5']\n";
    WriteFiles(folder.path / "sum", files);
    const CProblemPackage package = ReadProblemPackage((folder.path / "sum").string());
    EXPECT_EQ(package.name, "Sum");
    EXPECT_EQ(package.statementFile, "statement/problem.en.md");
    EXPECT_DOUBLE_EQ(package.timeLimitSeconds, 1.0);
    EXPECT_EQ(package.outputLimitBytes, std::size_t{8} << 20);
    EXPECT_EQ(package.memoryLimitBytes, std::size_t{2048} << 20);
    EXPECT_EQ(package.tests[0].validator, CValidatorOptions{});
    EXPECT_EQ(package.tests[1].validator, (CValidatorOptions{false, false, 0.5, 0.5}));

    // Without a name, the folder's.
    files["problem.yaml"] = "";
    WriteFiles(folder.path / "sum", files);
    EXPECT_EQ(ReadProblemPackage((folder.path / "sum").string()).name, "sum");
}

struct CRefusal {
    const char* what;
    CFiles changes;     // an empty text removes the file
    const char* reason; // the end of the refusal, after the package's folder
};

const CRefusal kRefusals[] = {
    {"no problem.yaml",
     {{"problem.yaml", ""}},
     ": Нет файла problem.yaml: это не задача в формате пакета задач."},
    {"malformed YAML",
     {{"problem.yaml", "name: [a\nb: c\n"}},
     "/problem.yaml: Строка 2, столбец 2: ошибка в записи YAML."},
    {"YAML that is no map",
     {{"problem.yaml", "- a\n- b\n"}},
     "/problem.yaml: Строка 1, столбец 1: ожидался словарь (ключ: значение)."},
    {"YAML too deep",
     {{"problem.yaml", "a: " + std::string(3000, '[')}},
     "/problem.yaml: Строка 1, столбец"},
    {"not UTF-8",
     {{"problem.yaml", "name: \xCF\xF0\xE8\xE2\xE5\xF2\n"}},
     "/problem.yaml: Текст не в кодировке UTF-8."},
    {"no time",
     {{"problem.yaml", "limits:\n  time_limit: 0\n"}},
     "/problem.yaml: Ключ «limits.time_limit»: ограничение времени должно быть больше 0 и не "
     "больше 60 с."},
    {"time as words",
     {{"problem.yaml", "limits:\n  time_limit: long\n"}},
     "/problem.yaml: Ключ «limits.time_limit»: ожидалось число."},
    {"limits a list",
     {{"problem.yaml", "limits: [1, 2]\n"}},
     "/problem.yaml: Ключ «limits»: ожидался словарь (ключ: значение)."},
    {"too much output",
     {{"problem.yaml", "limits:\n  output: 100\n"}},
     "/problem.yaml: Ключ «limits.output»: ограничение вывода должно быть целым числом МиБ от 1 "
     "до 64."},
    {"no memory",
     {{"problem.yaml", "limits:\n  memory: 0\n"}},
     "/problem.yaml: Ключ «limits.memory»: ограничение памяти должно быть целым числом МиБ от 1 "
     "до 65536."},
    {"memory in parts of a MiB",
     {{"problem.yaml", "limits:\n  memory: 1.5\n"}},
     "/problem.yaml: Ключ «limits.memory»: ограничение памяти"},
    {"too much memory",
     {{"problem.yaml", "limits:\n  memory: 65537\n"}},
     "/problem.yaml: Ключ «limits.memory»: ограничение памяти"},
    {"interactive", {{"problem.yaml", "type: interactive\n"}}, "/problem.yaml: Ключ «type»: "},
    {"custom validation",
     {{"problem.yaml", "validation: custom\n"}},
     "/problem.yaml: Ключ «validation»: задача проверяется своей программой проверки"},
    {"an output validator",
     {{"problem.yaml", "problem_format_version: 2023-07-draft\n"},
      {"output_validator/check.py", "print()"}},
     "/output_validator: Задача проверяется своей программой проверки"},
    {"unknown version",
     {{"problem.yaml", "problem_format_version: next\n"}},
     "/problem.yaml: Ключ «problem_format_version»: версия формата, которой Kavro не знает."},
    {"unknown flag",
     {{"problem.yaml", "validator_flags: ignore_case\n"}},
     "/problem.yaml: Ключ «ignore_case»: неизвестный флаг проверки."},
    {"group flags twice",
     {{"data/secret/testdata.yaml",
       "output_validator_flags: float_tolerance 1 float_relative_tolerance 2\n"}},
     "/data/secret/testdata.yaml: Ключ «float_relative_tolerance»: допуск для вещественных "
     "чисел задан дважды."},
    {"no statement",
     {{"problem_statement/problem.ru.md", ""}},
     ": Нет условия задачи: нужен файл problem_statement/problem.ru.md."},
    {"a LaTeX statement",
     {{"problem_statement/problem.ru.md", ""}, {"problem_statement/problem.tex", "\\x"}},
     "/problem_statement/problem.tex: Условие в формате, которого Kavro не показывает"},
    {"no hidden test",
     {{"data/secret/01.in", ""}, {"data/secret/02.in", ""}},
     "/data/secret: Нет скрытых тестов: в папке data/secret нет ни одного файла .in."},
    {"no answer",
     {{"data/secret/02.ans", ""}},
     "/data/secret/02.in: У теста нет ответа: рядом нет файла .ans с тем же именем."},
    {"an answer not UTF-8",
     {{"data/secret/02.ans", "\xC4\xE0\n"}},
     "/data/secret/02.ans: Текст не в кодировке UTF-8."},
};

CFiles Changed(const CRefusal& refusal) {
    CFiles files = MinimalPackage();
    for (const auto& [name, bytes] : refusal.changes)
        if (bytes.empty())
            files.erase(name);
        else
            files[name] = bytes;
    return files;
}

TEST(ProblemPackage, RefusesWhatKavroCannotUseWithTheFileAndTheReason) {
    for (const CRefusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.what);
        CScratchFolder folder;
        WriteFiles(folder.path, Changed(refusal));
        const std::string text = RefusalOf(folder.path.string());
        EXPECT_EQ(text.rfind(folder.path.string(), 0), 0u) << text;
        EXPECT_NE(text.find(refusal.reason), std::string::npos) << text;
        // The same from an archive.
        const std::string zipped = RefusalOfZip(ZipBytes(Changed(refusal)));
        EXPECT_NE(zipped.find(refusal.reason), std::string::npos) << zipped;
    }
}

TEST(ProblemPackage, NothingBelowTheFolderIsReachedThroughALink) {
    for (const char* link : {"data/secret/03.in", "data/elsewhere", "submissions/x.kvr"}) {
        SCOPED_TRACE(link);
        CScratchFolder folder;
        WriteFiles(folder.path, MinimalPackage());
        fs::create_directories((folder.path / link).parent_path());
        ASSERT_EQ(symlink("/etc", (folder.path / link).c_str()), 0);
        EXPECT_EQ(RefusalOf(folder.path.string()),
                  (folder.path / link).string() +
                      ": Символическая ссылка: в задаче их быть не может.");
    }
    // The package's own folder may be a link: the user chose it.
    CScratchFolder folder;
    WriteFiles(folder.path / "real", MinimalPackage());
    ASSERT_EQ(symlink("real", (folder.path / "link").c_str()), 0);
    EXPECT_EQ(RefusalOf((folder.path / "link").string()), "");
}

TEST(ProblemPackage, OnlyFilesAndFoldersAreTakenIn) {
    CScratchFolder folder;
    WriteFiles(folder.path, MinimalPackage());
    ASSERT_EQ(mkfifo((folder.path / "data/secret/03.in").c_str(), 0600), 0);
    EXPECT_EQ(RefusalOf(folder.path.string()),
              (folder.path / "data/secret/03.in").string() + ": Это не обычный файл и не папка.");
}

TEST(ProblemPackage, BoundsWhatItTakesIn) {
    {
        CScratchFolder folder;
        WriteFiles(folder.path, MinimalPackage());
        // Stated as larger than a test may be, without the bytes being there.
        const std::string big = (folder.path / "data/secret/02.in").string();
        ASSERT_EQ(truncate(big.c_str(), (off_t{16} << 20) + 1), 0);
        EXPECT_EQ(RefusalOf(folder.path.string()), big + ": Файл теста больше 16 МиБ.");
    }
    {
        CScratchFolder folder;
        CFiles files = MinimalPackage();
        files["a/b/c/d/e/f/g/h/i/deep.txt"] = "x";
        WriteFiles(folder.path, files);
        EXPECT_NE(RefusalOf(folder.path.string()).find("Папки вложены глубже 8 уровней."),
                  std::string::npos);
    }
    {
        CScratchFolder folder;
        CFiles files = MinimalPackage();
        for (int i = 0; i < 4100; ++i)
            files["attachments/" + std::to_string(i)] = "";
        WriteFiles(folder.path, files);
        EXPECT_EQ(RefusalOf(folder.path.string()),
                  folder.path.string() + ": В задаче больше 4096 файлов и папок.");
    }
    {
        CFiles files = MinimalPackage();
        for (int i = 0; i < 501; ++i) {
            files["data/secret/t" + std::to_string(i) + ".in"] = "1\n";
            files["data/secret/t" + std::to_string(i) + ".ans"] = "1\n";
        }
        EXPECT_EQ(RefusalOfZip(ZipBytes(files)), "task.zip: В задаче больше 500 тестов.");
    }
    {
        CFiles files = MinimalPackage();
        files["problem_statement/problem.ru.md"] = std::string((1 << 20) + 1, 'x');
        EXPECT_EQ(RefusalOfZip(ZipBytes(files)),
                  "task.zip/problem_statement/problem.ru.md: Условие больше 1 МиБ.");
    }
}

TEST(ProblemPackage, AnArchiveHoldsThePackageAtItsTopOrInItsOneFolder) {
    for (const std::string top : {"", "sum/"}) {
        CFiles files;
        for (const auto& [name, bytes] : MinimalPackage())
            files[top + name] = bytes;
        files[top + "data/"] = ""; // a folder's own member
        const CProblemPackage package =
            ParseProblemPackage(ReadPackageZipBytes(ZipBytes(files), "sum.zip"));
        EXPECT_EQ(package.name, "Сумма");
        EXPECT_EQ(package.tests.size(), 3u);
    }
}

TEST(ProblemPackage, AnArchiveThatLeavesThePackageIsRefused) {
    const struct {
        CFiles extra;
        CFiles links;
        const char* refusal;
    } cases[] = {
        {{{"../evil", "x"}}, {}, "task.zip/../evil: Путь выходит за пределы задачи."},
        {{{"data/../../evil", "x"}},
         {},
         "task.zip/data/../../evil: Путь выходит за пределы задачи."},
        {{{"..\\evil", "x"}}, {}, "task.zip/../evil: Путь выходит за пределы задачи."},
        {{{"/etc/evil", "x"}}, {}, "task.zip//etc/evil: Абсолютный путь в архиве."},
        {{},
         {{"data/secret/03.in", "/etc/passwd"}},
         "task.zip/data/secret/03.in: Символическая ссылка: в задаче их быть не может."},
    };
    for (const auto& c : cases) {
        CFiles files = MinimalPackage();
        files.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(RefusalOfZip(ZipBytes(files, c.links)), c.refusal);
    }
    EXPECT_EQ(RefusalOfZip("PK\x03\x04 not really"), "task.zip: Архив повреждён или это не ZIP.");
    // An empty buffer is an empty archive to libzip: a package without its files.
    EXPECT_EQ(RefusalOfZip(""),
              "task.zip: Нет файла problem.yaml: это не задача в формате пакета задач.");
}

TEST(ProblemPackage, AFileThatIsNeitherFolderNorArchiveIsRefused) {
    EXPECT_EQ(RefusalOf("/dev/null"), "/dev/null: Задача — это папка или архив .zip.");
    EXPECT_EQ(RefusalOf("/nonexistent/task"), "/nonexistent/task: Файл или папка не найдены.");
}

} // namespace
