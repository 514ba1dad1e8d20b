#pragma once
// Reading back a report's PDF with poppler's tools, as a person would see it.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace PdfTools {

inline QByteArray Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The text of each page, in reading order (pdftotext separates pages with a form feed).
inline QStringList PageTexts(const QString &pdf) {
    QStringList pages = QString::fromUtf8(Run("pdftotext", {"-layout", pdf, "-"})).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline int PageCount(const QString &pdf) {
    const QRegularExpression pages(R"(Pages:\s+(\d+))");
    return pages.match(QString::fromUtf8(Run("pdfinfo", {pdf}))).captured(1).toInt();
}

inline QString PageSize(const QString &pdf) {
    const QRegularExpression size(R"(Page size:\s+(.*))");
    return size.match(QString::fromUtf8(Run("pdfinfo", {pdf}))).captured(1).trimmed();
}

// The text pieces of the document as pdftohtml sees them, bold ones wrapped in <b>…</b>.
inline QStringList XmlTextLines(const QString &pdf) {
    const QString xml = QString::fromUtf8(Run("pdftohtml", {"-xml", "-i", "-stdout", "-q", pdf}));
    QStringList lines;
    const QRegularExpression text(R"(<text [^>]*>(.*)</text>)");
    for (auto it = text.globalMatch(xml); it.hasNext();)
        lines << it.next().captured(1);
    return lines;
}

// Page page (from 1) rendered at 72 dots per inch: one dot per point.
inline QImage RenderPage(const QString &pdf, int page) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath("page");
    Run("pdftoppm", {"-r", "72", "-png", "-singlefile", "-f", QString::number(page), "-l", QString::number(page),
                     pdf, prefix});
    return QImage(prefix + ".png");
}

inline QColor PixelAtMm(const QImage &page, double xMm, double yMm) {
    return page.pixelColor(int(xMm * 72 / 25.4), int(yMm * 72 / 25.4));
}

}   // namespace PdfTools
