#pragma once
// A workbook's shared strings, kept as UTF-8 one after another: a few bytes beyond their text
// each, where a list of QStrings would spend some fifty.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <string_view>

// What a workbook's shared strings may take, by the size of its file: short strings pack better in
// a file (above all in a zip) than in memory, but never by more than this.
qint64 SharedStringBudget(qint64 fileBytes);

class TStringPool {
public:
    // budget: the bytes the pool may take, text and index together; Add raises Exception past it.
    explicit TStringPool(qint64 budget = 0) : FBudget(budget) {}
    void Add(std::string_view utf8);
    void Add(const QString &text);
    qsizetype Count() const { return FEnds.size(); }
    // Empty for an index that names no string.
    std::string_view Utf8(qint64 index) const;
    QString Text(qint64 index) const;

private:
    QByteArray FText;
    QVector<quint32> FEnds;
    qint64 FBudget;
};
