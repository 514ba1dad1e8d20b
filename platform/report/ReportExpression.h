#pragma once
// The expressions of a template: [name] parts of a memo's text and the conditions of highlights.
#include <QString>
#include <QVariant>
#include <functional>

// The value of a name: a system variable (PAGE#, DATE, TIME, LINE), DataSet."FIELD" or a variable.
using TRptResolver = std::function<QVariant(const QString &name)>;

// The text with every [name] replaced by the text of its value; a "[" without its "]" stays as it is.
QString ExpandMemoText(const QString &text, const TRptResolver &resolve);

// Numbers, 'texts', <name> references, + - * / MOD DIV, = <> < > <= >=, AND OR NOT and parentheses,
// keywords in any letter case. Raises Exception when the text is not such a condition.
bool EvaluateCondition(const QString &condition, const TRptResolver &resolve);
