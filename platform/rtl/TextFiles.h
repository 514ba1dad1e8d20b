#pragma once
// A text file that is named first and opened later, written a line at a time. Lines end with
// CR LF and are written in UTF-8, as the suite's other programs read them. Every failure,
// writing to a file that is not open included, raises EInOutError.
#include <QFile>
#include <QString>

class TTextFile {
public:
    TTextFile() = default;
    TTextFile(const TTextFile &) = delete;
    TTextFile &operator=(const TTextFile &) = delete;

    void AssignFile(const QString &fileName);
    // Creates the file anew, empty, for writing; an open file is closed first.
    void Rewrite();
    void Writeln(const QString &line);
    void CloseFile();
    bool IsOpen() const { return FFile.isOpen(); }
    QString FileName() const { return FFile.fileName(); }

private:
    QFile FFile;
};
