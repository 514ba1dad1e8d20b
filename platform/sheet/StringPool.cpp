/*
 * Stores strings end to end in FText and finds them again by the end offsets in FEnds. After "ab"
 * and "cde" the offsets are 2 and 5, so string 1 is the 3 bytes from offset 2.
 */
#include "platform/sheet/StringPool.h"
#include "platform/sheet/FileFormat.h"
#include <limits>

qint64 SharedStringBudget(qint64 fileBytes)
{
    constexpr qint64 kBytesPerFileByte = 3;
    constexpr qint64 kBytesBeyondFile = qint64(32) * 1024 * 1024;
    return kBytesPerFileByte * fileBytes + kBytesBeyondFile;
}

void TStringPool::Add(std::string_view utf8)
{
    const qint64 size = FText.size() + qint64(utf8.size());
    // Both limits are tested before anything is stored: the budget, counting 4 bytes of index per
    // string, and the range of a 32-bit offset.
    if (size + qint64(FEnds.size() + 1) * qint64(sizeof(quint32)) > FBudget
        || size > std::numeric_limits<quint32>::max())
        Malformed(QStringLiteral("more shared text than the file can hold"));
    FText.append(utf8.data(), qsizetype(utf8.size()));
    FEnds.append(quint32(size));
}

void TStringPool::Add(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    Add(std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::string_view TStringPool::Utf8(qint64 index) const
{
    if (index < 0 || index >= FEnds.size())
        return {};
    const quint32 begin = index == 0 ? 0 : FEnds[index - 1];
    // The view points into FText, so a later Add may leave it dangling.
    return std::string_view(FText.constData() + begin, FEnds[index] - begin);
}

QString TStringPool::Text(qint64 index) const
{
    const std::string_view utf8 = Utf8(index);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
