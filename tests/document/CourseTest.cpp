// A course: course.yaml read, its tasks in order, and what a course may not name.
#include <gtest/gtest.h>

#include <unistd.h>

#include "document/CCourse.h"
#include "document/CProblemPackage.h"
#include "document/EPackage.h"
#include "support/PackageFiles.h"
#include "text/Cp1251.h"

namespace {

using namespace packages;

std::string RefusalOf(const std::string& folder) {
    try {
        ReadCourse(folder);
    } catch (const EPackage& refused) {
        return cp1251::ToUtf8(refused.Text());
    }
    return "";
}

TEST(Course, ListsItsTasksInTheirOrder) {
    CScratchFolder folder;
    WriteFiles(folder.path, {{"course.yaml", "name: Первые шаги\ntasks:\n  - sum\n  - loops/max\n"
                                             "  - extra.zip\n"},
                             {"sum/problem.yaml", ""},
                             {"loops/max/problem.yaml", ""},
                             {"extra.zip", "PK"}});
    EXPECT_TRUE(IsCourseFolder(folder.path.string()));
    const CCourse course = ReadCourse(folder.path.string());
    EXPECT_EQ(course.name, "Первые шаги");
    ASSERT_EQ(course.tasks.size(), 3u);
    EXPECT_EQ(course.tasks[0].entry, "sum");
    EXPECT_EQ(course.tasks[1].path, folder.path.string() + "/loops/max");
    EXPECT_EQ(course.tasks[2].entry, "extra.zip");
}

TEST(Course, RefusesWhatItMayNotName) {
    const struct {
        const char* course;
        const char* reason;
    } cases[] = {
        {nullptr, ": Нет файла course.yaml: это не курс."},
        {"name: x\n", "/course.yaml: Ключ «tasks»: нет обязательного ключа."},
        {"tasks: []\n", "/course.yaml: Ключ «tasks»: в курсе нет ни одного задания."},
        {"tasks: sum\n", "/course.yaml: Ключ «tasks»: ожидался список строк."},
        {"tasks: [sum]\nlesson: 1\n", "/course.yaml: Ключ «lesson»: неизвестный ключ."},
        {"tasks: [sum, sum]\n", "/course.yaml: Ключ «sum»: задание названо в курсе дважды."},
        {"tasks: [missing]\n", "/course.yaml: Ключ «missing»: такой папки или архива .zip"},
        {"tasks: [../sum]\n", "/course.yaml: Ключ «../sum»: задание курса — это папка"},
        {"tasks: [/etc]\n", "/course.yaml: Ключ «/etc»: задание курса — это папка"},
        {"tasks: [.hidden]\n", "/course.yaml: Ключ «.hidden»: задание курса — это папка"},
        {"tasks: [link]\n", "/course.yaml: Ключ «link»: задание курса — это папка"},
        {"tasks: [sum/problem.yaml/x]\n", "/course.yaml: Ключ «sum/problem.yaml/x»: задание"},
        {"tasks: [a\n", "/course.yaml: Строка 2, столбец 1: ошибка в записи YAML."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        CScratchFolder folder;
        WriteFiles(folder.path, {{"sum/problem.yaml", ""}, {".hidden/problem.yaml", ""}});
        ASSERT_EQ(symlink("sum", (folder.path / "link").c_str()), 0);
        if (c.course != nullptr)
            WriteFiles(folder.path, {{"course.yaml", c.course}});
        const std::string text = RefusalOf(folder.path.string());
        EXPECT_EQ(text.rfind(folder.path.string(), 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

TEST(Course, ItsListIsNeverReadThroughALink) {
    CScratchFolder folder;
    WriteFiles(folder.path, {{"elsewhere.yaml", "tasks: [sum]\n"}, {"sum/problem.yaml", ""}});
    ASSERT_EQ(symlink("elsewhere.yaml", (folder.path / "course.yaml").c_str()), 0);
    EXPECT_NE(RefusalOf(folder.path.string()).find("Символическая ссылка"), std::string::npos);
}

} // namespace

namespace {

// The course shipped with Kavro reads whole: every task a package with samples and hidden tests.
TEST(Course, TheStarterCourseReads) {
    const CCourse course = ReadCourse(KAVRO_SOURCE_DIR "/courses/start");
    EXPECT_EQ(course.name, "Первые шаги");
    EXPECT_GE(course.tasks.size(), 12u);
    for (const CCourseTask& task : course.tasks) {
        SCOPED_TRACE(task.entry);
        const CProblemPackage package = ReadProblemPackage(task.path);
        EXPECT_FALSE(package.uuid.empty());
        EXPECT_GT(package.SampleCount(), 0u);
        EXPECT_GT(package.tests.size(), package.SampleCount());
        EXPECT_NE(package.statement.find("## Входные данные"), std::string::npos);
    }
}

} // namespace
