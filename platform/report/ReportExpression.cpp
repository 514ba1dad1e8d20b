/*
 * Fills the [name] parts of memo texts and evaluates highlight conditions, both taking their
 * values from the resolver passed in. A condition is computed while it is read, by recursive
 * descent: Or calls And, and so on down to Factor, so that tighter operators are worked out first.
 * FPos is the reading position the levels share; a token that matches moves it on, and one that
 * does not leaves it for the next attempt.
 */
#include "platform/report/ReportExpression.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// Where the "]" that closes the "[" at open lies; quoted field names may hold brackets.
qsizetype ClosingBracket(const QString &text, qsizetype open) {
    // In [Orders."A]B"] the bracket at index 10 is inside quotes and is passed over, so 13 is
    // returned. A quote that is never closed hides the brackets after it and gives -1.
    bool quoted = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ']' && !quoted)
            return i;
    }
    return -1;
}

// Good for one evaluation, as the reading position is not set back. It refers to the caller's text
// and resolver, which must outlive it.
class TConditionParser {
public:
    TConditionParser(const QString &text, const TRptResolver &resolve) : FText(text), FResolve(resolve) {}

    bool Evaluate() {
        const QVariant value = Or();
        SkipBlanks();
        // The levels stop at the first thing they cannot use. In "1 = 1 x" that is the x, and
        // without this check it would be ignored.
        if (FPos < FText.size())
            throw Invalid();
        return VarToBool(value);
    }

private:
    Exception Invalid() const {
        return Exception(QStringLiteral("Invalid condition \"%1\" at position %2").arg(FText).arg(FPos + 1));
    }

    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }

    // A keyword is matched whole: MOD is not the start of MODE.
    bool Keyword(const char *word) {
        SkipBlanks();
        const QString w = QString::fromLatin1(word);
        if (FText.mid(FPos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = FPos + w.size();
        // The position has not moved yet, so a word that merely begins like the keyword can still
        // be read as something else.
        if (end < FText.size() && (FText[end].isLetterOrNumber() || FText[end] == '_'))
            return false;
        FPos = end;
        return true;
    }

    bool Symbol(const char *symbol) {
        SkipBlanks();
        const QString s = QString::fromLatin1(symbol);
        if (!FText.mid(FPos).startsWith(s))
            return false;
        FPos += s.size();
        return true;
    }

    QVariant Or() {
        QVariant left = And();
        while (Keyword("OR")) {
            // Read before the values are combined: written inside the || it would be skipped when
            // left is true, and its unread text would then count as an error. So names on both
            // sides have to resolve.
            const QVariant right = And();
            left = VarToBool(left) || VarToBool(right);
        }
        return left;
    }

    QVariant And() {
        QVariant left = Not();
        while (Keyword("AND")) {
            const QVariant right = Not();
            left = VarToBool(left) && VarToBool(right);
        }
        return left;
    }

    QVariant Not() {
        // NOT binds looser than a comparison: NOT <A> = 1 denies the whole comparison. Calling
        // itself allows NOT NOT.
        if (Keyword("NOT"))
            return !VarToBool(Not());
        return Comparison();
    }

    QVariant Comparison() {
        const QVariant left = Sum();
        // Two-character operators first, so that "<=" is not read as "<".
        static const char *const operators[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char *op : operators) {
            if (!Symbol(op))
                continue;
            // One comparison is read per level. In "1 < 2 < 3" the second "<" is left over and the
            // condition is refused; parentheses are needed to compare a result again.
            const int order = VarCompareValue(left, Sum());
            const QByteArray o(op);
            if (o == "<>") return order != 0;
            if (o == "<=") return order <= 0;
            if (o == ">=") return order >= 0;
            if (o == "=") return order == 0;
            if (o == "<") return order < 0;
            return order > 0;
        }
        return left;
    }

    QVariant Sum() {
        // Works from left to right, so 10 - 4 - 3 is 3. A lone operand passes through unconverted,
        // which lets texts be compared as texts; "+" adds numbers and does not join texts.
        QVariant left = Term();
        for (;;) {
            if (Symbol("+"))
                left = double(VarToFloat(left) + VarToFloat(Term()));
            else if (Symbol("-"))
                left = double(VarToFloat(left) - VarToFloat(Term()));
            else
                return left;
        }
    }

    QVariant Term() {
        // The four operators share one level, read from left to right: 7 DIV 2 * 2 is 3 * 2 = 6.
        QVariant left = Factor();
        for (;;) {
            if (Symbol("*"))
                left = double(VarToFloat(left) * VarToFloat(Factor()));
            else if (Symbol("/"))
                left = double(VarToFloat(left) / VarToFloat(Factor()));
            else if (Keyword("MOD"))
                left = IntegerOperation(left, Factor(), [](qint64 a, qint64 b) { return a % b; });
            else if (Keyword("DIV"))
                left = IntegerOperation(left, Factor(), [](qint64 a, qint64 b) { return a / b; });
            else
                return left;
        }
    }

    template <class F> QVariant IntegerOperation(const QVariant &left, const QVariant &right, F operation) {
        const qint64 divisor = VarToInt(right);
        // Checked before operation runs, since dividing an integer by zero is undefined in C++.
        // The quotient is cut towards zero: -7 DIV 2 gives -3 and -7 MOD 2 gives -1.
        if (divisor == 0)
            throw Exception(QStringLiteral("Division by zero in condition \"%1\"").arg(FText));
        return double(operation(VarToInt(left), divisor));
    }

    QVariant Factor() {
        SkipBlanks();
        if (Symbol("(")) {
            const QVariant value = Or();
            if (!Symbol(")"))
                throw Invalid();
            return value;
        }
        if (Symbol("-"))
            return double(-VarToFloat(Factor()));
        // Where an operand is expected, "<" opens a reference. As an operator it is met in
        // Comparison, after an operand has been read, so the two meanings do not clash.
        if (FPos < FText.size() && FText[FPos] == '<')
            return Reference();
        if (FPos < FText.size() && FText[FPos] == '\'')
            return QuotedText();
        return Number();
    }

    QVariant Reference() {
        // The name runs to the next ">", so it cannot contain one itself.
        const qsizetype close = FText.indexOf('>', FPos);
        if (close < 0)
            throw Invalid();
        const QString name = FText.mid(FPos + 1, close - FPos - 1).trimmed();
        if (name.isEmpty())
            throw Invalid();
        FPos = close + 1;
        return FResolve(name);
    }

    QVariant QuotedText() {
        // There is no escape for a quote within the text; the next one ends it.
        const qsizetype close = FText.indexOf('\'', FPos + 1);
        if (close < 0)
            throw Invalid();
        const QString text = FText.mid(FPos + 1, close - FPos - 1);
        FPos = close + 1;
        return text;
    }

    QVariant Number() {
        const qsizetype start = FPos;
        while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == '.'))
            ++FPos;
        bool ok = false;
        const double value = FText.mid(start, FPos - start).toDouble(&ok);
        // Also catches whatever is no operand at all: no digits are taken, and the empty text is
        // not a number. "1.2.3" fails here too.
        if (!ok)
            throw Invalid();
        return value;
    }

    const QString &FText;
    const TRptResolver &FResolve;
    qsizetype FPos = 0;
};

}   // namespace

QString ExpandMemoText(const QString &text, const TRptResolver &resolve) {
    QString result;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf('[', pos);
        const qsizetype close = open < 0 ? -1 : ClosingBracket(text, open);
        if (close < 0) {
            result += text.mid(pos);
            return result;
        }
        // For "Page [PAGE#]" open is 5 and close is 11: "Page " is copied, PAGE# is resolved and
        // reading goes on at 12. Inserted values are not scanned again, so brackets within a value
        // print as they are.
        result += text.mid(pos, open - pos);
        result += VarToStr(resolve(text.mid(open + 1, close - open - 1).trimmed()));
        pos = close + 1;
    }
}

bool EvaluateCondition(const QString &condition, const TRptResolver &resolve) {
    return TConditionParser(condition, resolve).Evaluate();
}
