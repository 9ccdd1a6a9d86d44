// A course: a folder of problem packages with course.yaml, which names the course and lists its
// tasks in their order, each a package folder or .zip inside the course folder:
//
//   name: Первые шаги          # optional; the folder's name without it
//   tasks:                     # required, at most 200
//     - greeting               # the folder greeting/ beside course.yaml
//     - loops/sum              # a folder further down
//     - extra.zip              # a package as a .zip
//
// A task's path is relative, without "..", without names that begin with a dot, and reaches its
// package through no symbolic link; no other key is allowed (a misspelt one is refused, not
// passed over). The course folder may be read-only: nothing is ever written there.
#pragma once

#include <string>
#include <vector>

struct CCourseTask {
    std::string entry; // as course.yaml names it
    std::string path;  // the course folder, then the entry
};

struct CCourse {
    std::string folder;
    std::string name; // UTF-8
    std::vector<CCourseTask> tasks;
};

// Reads course.yaml of `folder` and checks that each task is there; the packages themselves are
// read with ReadProblemPackage. Throws EPackage.
CCourse ReadCourse(const std::string& folder);
// Whether `path` is a folder that holds course.yaml.
bool IsCourseFolder(const std::string& path);
