/*
 * Opens a client data set in one of two ways: with a provider name its records are fetched through
 * the remote server, without one they come from a packet held in memory. XML text is parsed into a
 * field list and typed rows, which wait in FMemoryPacket until Open reaches InternalOpen and
 * LoadRows. Inserted rows go to the provider as they are posted, while edits and deletions of
 * provider rows are refused by raising.
 */
#include "platform/db/DBClient.h"
#include <QDate>
#include <QHash>
#include <QXmlStreamReader>
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

EDatabaseError NotAPacket() { return EDatabaseError("The text is not an XML data packet"); }

// SUBTYPE matters only for bin.hex. Other type names must match the table exactly, and one that is
// absent gives ftUnknown, whose values PacketValue leaves as text.
TFieldType PacketFieldType(const QString &fieldType, const QString &subType) {
    static const QHash<QString, TFieldType> types = {
        {"string", ftString},    {"string.uni", ftWideString}, {"i1", ftSmallint},  {"i2", ftSmallint},
        {"ui1", ftWord},         {"ui2", ftWord},              {"i4", ftInteger},   {"ui4", ftLargeint},
        {"i8", ftLargeint},      {"r8", ftFloat},              {"fixed", ftBCD},    {"fixedFMT", ftFMTBcd},
        {"boolean", ftBoolean},  {"date", ftDate},             {"time", ftTime},    {"dateTime", ftDateTime},
        {"SQLdateTime", ftDateTime}};
    if (fieldType == "bin.hex")
        return subType == "Text" ? ftMemo : subType == "WideText" ? ftWideMemo : ftBlob;
    return types.value(fieldType, ftUnknown);
}

// Packets write numbers with a point, dates as yyyymmdd and times as hh:nn:ss plus milliseconds.
QVariant PacketValue(const QString &text, TFieldType type) {
    static const TFormatSettings packetFormat;
    if (IsIntegerType(type) || IsFloatType(type))
        return ConvertToFieldType(QVariant(double(StrToFloat(text, packetFormat))), type);
    if (type == ftBoolean)
        return QVariant(text.compare("TRUE", Qt::CaseInsensitive) == 0);
    if (IsDateType(type)) {
        // For "20240115T10:30:00123" the date is "20240115", the character at index 8 is skipped
        // and the time is "10:30:00123". A bare date leaves the time part empty.
        const QString datePart = type == ftTime ? QString() : text.left(8);
        const QString timePart = type == ftTime ? text : text.mid(9);
        TDateTime value = 0;
        if (!datePart.isEmpty()) {
            const QDate date = QDate::fromString(datePart, "yyyyMMdd");
            if (!date.isValid())
                throw NotAPacket();
            value = QDateToDateTime(date);
        }
        if (!timePart.isEmpty()) {
            const QStringList hms = timePart.split(':');
            // The seconds piece carries the milliseconds behind its two digits: "00123" is 0
            // seconds and 123 ms, and "00" alone gives 0 ms.
            if (hms.size() != 3 || hms[2].size() < 2)
                throw NotAPacket();
            value += EncodeTime(StrToInt(hms[0]), StrToInt(hms[1]), StrToInt(hms[2].left(2)),
                                StrToIntDef(hms[2].mid(2), 0));
        }
        return VarFromDateTime(value);
    }
    return text;
}

TDataPacket ParsePacket(const QString &xml) {
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("DATAPACKET"))
        throw NotAPacket();
    TDataPacket packet;
    bool sawFields = false;
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("FIELDS")) {
            sawFields = true;
        } else if (reader.name() == QLatin1String("FIELD")) {
            TFieldDesc d;
            d.Name = a.value("attrname").toString();
            d.Type = PacketFieldType(a.value("fieldtype").toString(), a.value("SUBTYPE").toString());
            d.Size = a.value("WIDTH").toInt();
            d.Required = a.value("required").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            packet.Fields.append(d);
        } else if (reader.name() == QLatin1String("ROW")) {
            // A row takes its columns from the FIELD elements read so far, so these must come
            // before the rows. An absent attribute becomes Null, while one present but empty goes
            // through PacketValue.
            QVector<QVariant> row;
            for (const TFieldDesc &d : packet.Fields)
                row.append(a.hasAttribute(d.Name) ? PacketValue(a.value(d.Name).toString(), d.Type) : Null());
            packet.Rows.append(row);
        }
    }
    // An error in the XML may show only after some rows were read, so the packet is handed out
    // only once the reader has ended without one.
    if (reader.hasError() || !sawFields)
        throw NotAPacket();
    return packet;
}

} // namespace

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}

void TClientDataSet::setCommandText(const QString &text) {
    if (text == FCommandText && !text.isEmpty())   // the same text keeps the same params
        return;
    FCommandText = text;
    FParams.ParseSQL(text);
}

void TClientDataSet::AddFieldDef(const QString &name, TFieldType type, int size, bool required) {
    FFieldDefs.append(TFieldDesc{name, type, size, required});
}

void TClientDataSet::CreateDataSet() {
    Close();
    FMemoryPacket = TDataPacket{FFieldDefs, {}};
    Open();
}

void TClientDataSet::EmptyDataSet() {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    SetRows({});
}

void TClientDataSet::setXMLData(const QString &xml) {
    // Parsing comes before Close: a text that is not a packet raises here and leaves the open rows
    // and any waiting packet as they were.
    TDataPacket packet = ParsePacket(xml);
    Close();
    FMemoryPacket = std::move(packet);
    Open();
}

IAppServer *TClientDataSet::Server() const {
    // FRemoteServer is a QPointer, so a server object that was destroyed reads as null and raises
    // like one never set.
    IAppServer *server = FRemoteServer ? FRemoteServer->AppServer() : nullptr;
    if (!server)
        throw EDatabaseError(QString("%1: Missing remote server").arg(objectName()));
    return server;
}

void TClientDataSet::InternalOpen() {
    if (!FProviderName.isEmpty()) {
        const TDataPacket packet = Server()->AS_GetRecords(FProviderName, FCommandText, FParams);
        LoadRows(packet.Fields, packet.Rows);
        return;
    }
    // In memory: rows of a data packet, or empty rows of the field definitions.
    TDataPacket packet = std::move(FMemoryPacket);
    // The packet serves one opening only. Reopening later without a new one falls back to the
    // field definitions with no rows.
    FMemoryPacket = TDataPacket();
    if (packet.Fields.isEmpty())
        packet.Fields = FFieldDefs;
    if (packet.Fields.isEmpty() && !HasPersistentFields())
        throw EDatabaseError(QString("%1: Missing data provider or data packet").arg(objectName()));
    LoadRows(packet.Fields, packet.Rows);
}

// Worked out again only when the fields change: every post sends them.
const QVector<TFieldDesc> &TClientDataSet::FieldDescs() const {
    // The kept generation starts at -1 and the base's count at 0, so the first call builds the
    // list.
    if (FFieldDescsGeneration != FieldsGeneration()) {
        FFieldDescs.clear();
        for (const TField *f : Fields())
            FFieldDescs.append(TFieldDesc{f->FieldName(), f->DataType(), f->Size(), f->Required()});
        FFieldDescsGeneration = FieldsGeneration();
    }
    return FFieldDescs;
}

void TClientDataSet::InternalPost(QVector<QVariant> &row, bool inserting) {
    if (FProviderName.isEmpty())
        return;
    if (!inserting)
        throw EDatabaseError(QString("%1: changed rows are not applied to the server").arg(objectName()));
    Server()->AS_ApplyInsert(FProviderName, FieldDescs(), row);
    const QList<TField *> fields = Fields();
    // What the server wrote may not have the field's type, so each value is converted again before
    // the post goes on. The double bound covers a row and a field list of different lengths.
    for (int f = 0; f < fields.size() && f < row.size(); ++f)   // values the server filled in
        row[f] = ConvertToFieldType(row[f], fields[f]->DataType(), fields[f]->Size());
}

void TClientDataSet::InternalDelete(const QVector<QVariant> &row) {
    Q_UNUSED(row);
    if (!FProviderName.isEmpty())
        throw EDatabaseError(QString("%1: deleted rows are not applied to the server").arg(objectName()));
}
