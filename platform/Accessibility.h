// The program's windows for screen readers: the views that paint their own text or rows get
// accessible interfaces of their own (CAccessibleText, CAccessibleRows), made by a factory Qt
// asks before its own ones.
#pragma once

// Once, before the first window.
void InstallAccessibility();
