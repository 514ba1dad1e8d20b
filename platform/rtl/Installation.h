#pragma once
// The installation root, below which the suite's Windows paths are mapped, and its files.
#include <QString>

// $ZORBIX_HOME, or ~/Zorbix when it is not set.
QString ZorbixHome();

// The file at relativePath ("Version/Textos.ini") below the root. The installation's files were
// named on a file system that ignores letter case: each part of the path is matched that way, the
// exact spelling first; a part that matches nothing is kept as written.
QString ZorbixFile(const QString &relativePath);
