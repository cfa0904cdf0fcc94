// A JSON document checked against a JSON Schema (draft 4 to 7) with the keywords that published
// file-format schemas use: type, properties, required, items, enum, const, anyOf, oneOf, allOf,
// additionalProperties (false or a schema), minItems and "$ref" into "#/definitions/...". A
// keyword it does not know is reported as a problem, so that a schema never passes unchecked.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <string>

namespace tempograf_test {

// Walks the value and the schema together by recursion. Problems starts Check at the root with the
// path "$", and Check calls itself for nested values and subschemas, adding its findings to a list
// handed down by reference. The only state is the root schema, kept because a "$ref" at any depth
// is looked up from there. No method changes it, so one object can check several values in turn.
class JsonSchemaCheck {
public:
    explicit JsonSchemaCheck(QJsonObject schema) : root_(std::move(schema)) {}

    // Every way the value breaks the schema, one line each with its JSON path; empty when none.
    QStringList Problems(const QJsonValue& value) const
    {
        QStringList out;
        Check(value, root_, QStringLiteral("$"), out);
        return out;
    }

private:
    static bool IsType(const QJsonValue& v, const QString& type)
    {
        if (type == QLatin1String("object"))
            return v.isObject();
        if (type == QLatin1String("array"))
            return v.isArray();
        if (type == QLatin1String("string"))
            return v.isString();
        if (type == QLatin1String("number"))
            return v.isDouble();
        // Numbers arrive as doubles, so an integer is one that survives the trip through qint64:
        // 3.0 passes, 3.5 turns into 3 and fails.
        if (type == QLatin1String("integer"))
            return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
        if (type == QLatin1String("boolean"))
            return v.isBool();
        if (type == QLatin1String("null"))
            return v.isNull();
        // An unknown type name matches no value, so a misspelled type in the schema shows up as a
        // problem.
        return false;
    }

    // Looks up the rest of the reference as one name directly under the root's "definitions":
    // "#/definitions/Point" finds "Point".
    QJsonObject Resolve(const QString& ref, const QString& at, QStringList& out) const
    {
        const QString prefix = QStringLiteral("#/definitions/");
        if (!ref.startsWith(prefix) || !root_[QStringLiteral("definitions")].toObject().contains(ref.mid(prefix.size()))) {
            out << at + QStringLiteral(": unresolved $ref ") + ref;
            // An empty schema has no keywords, so the caller's Check adds nothing to the message
            // above.
            return {};
        }
        return root_[QStringLiteral("definitions")].toObject()[ref.mid(prefix.size())].toObject();
    }

    // The loop runs over the schema's keywords and judges each by itself, so one value can collect
    // several problems. Keywords for objects or arrays pass over values of another kind; rejecting
    // those is left to "type".
    void Check(const QJsonValue& v, const QJsonObject& schema, const QString& at, QStringList& out) const
    {
        // These keywords constrain nothing by themselves. Without this set they would reach the
        // last branch and be reported as unchecked.
        static const QSet<QString> kNotes = {QStringLiteral("$schema"),     QStringLiteral("title"),
                                             QStringLiteral("description"), QStringLiteral("definitions"),
                                             QStringLiteral("$id"),         QStringLiteral("default")};
        for (auto it = schema.begin(); it != schema.end(); ++it) {
            const QString key = it.key();
            const QJsonValue s = it.value();
            if (kNotes.contains(key))
                continue;
            if (key == QLatin1String("$ref")) {
                // The path stays the same because the reference describes this same value.
                // Keywords beside "$ref" are still checked by the loop.
                Check(v, Resolve(s.toString(), at, out), at, out);
            } else if (key == QLatin1String("type")) {
                bool any = false;
                // A single name is wrapped so that both forms share the loop: ["string","null"]
                // accepts either kind.
                const QJsonArray types = s.isArray() ? s.toArray() : QJsonArray{s};
                for (const QJsonValue& t : types)
                    any = any || IsType(v, t.toString());
                if (!any)
                    out << at + QStringLiteral(": not of type ") +
                               QString::fromUtf8(QJsonDocument(QJsonObject{{"type", s}}).toJson(QJsonDocument::Compact));
            } else if (key == QLatin1String("properties")) {
                const QJsonObject props = s.toObject();
                // An absent property is no problem here; only "required" demands it.
                for (auto p = props.begin(); p != props.end(); ++p)
                    if (v.isObject() && v.toObject().contains(p.key()))
                        Check(v.toObject()[p.key()], p.value().toObject(), at + QLatin1Char('.') + p.key(), out);
            } else if (key == QLatin1String("additionalProperties")) {
                if (!v.isObject())
                    continue;
                // Only "properties" in this same schema object counts. Without it the object is
                // empty and every member is treated as additional.
                const QJsonObject props = schema[QStringLiteral("properties")].toObject();
                const QJsonObject o = v.toObject();
                for (auto p = o.begin(); p != o.end(); ++p) {
                    if (props.contains(p.key()))
                        continue;
                    // The value true takes neither branch, so further properties are allowed.
                    if (s.isBool() && !s.toBool())
                        out << at + QStringLiteral(": property not allowed: ") + p.key();
                    else if (s.isObject())
                        Check(p.value(), s.toObject(), at + QLatin1Char('.') + p.key(), out);
                }
            } else if (key == QLatin1String("required")) {
                for (const QJsonValue& name : s.toArray())
                    if (v.isObject() && !v.toObject().contains(name.toString()))
                        out << at + QStringLiteral(": missing ") + name.toString();
            } else if (key == QLatin1String("items")) {
                if (!v.isArray())
                    continue;
                const QJsonArray a = v.toArray();
                for (int i = 0; i < a.size(); ++i)
                    Check(a[i], s.toObject(), at + QStringLiteral("[%1]").arg(i), out);
            } else if (key == QLatin1String("minItems")) {
                if (v.isArray() && v.toArray().size() < s.toInt())
                    out << at + QStringLiteral(": fewer than %1 items").arg(s.toInt());
            } else if (key == QLatin1String("enum")) {
                if (!s.toArray().contains(v))
                    out << at + QStringLiteral(": not one of the enum's values");
            } else if (key == QLatin1String("const")) {
                // The constant is wrapped in an array for the message, since QJsonDocument holds
                // only an object or an array: 4 is shown as [4].
                if (v != s)
                    out << at + QStringLiteral(": not the constant ") +
                               QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact));
            } else if (key == QLatin1String("anyOf") || key == QLatin1String("oneOf") || key == QLatin1String("allOf")) {
                int passed = 0;
                QStringList inner;
                for (const QJsonValue& alternative : s.toArray()) {
                    // Each alternative gets its own list, so its failures reach the result only if
                    // the whole combination fails.
                    QStringList problems;
                    Check(v, alternative.toObject(), at, problems);
                    passed += problems.isEmpty();
                    inner += problems;
                }
                const int count = int(s.toArray().size());
                // With two alternatives that both match, passed is 2: anyOf and allOf hold, oneOf
                // fails, and its message then has empty parentheses. An empty list fails anyOf and
                // oneOf but satisfies allOf, as 0 equals 0.
                const bool ok = key == QLatin1String("anyOf")   ? passed > 0
                                : key == QLatin1String("oneOf") ? passed == 1
                                                                : passed == count;
                if (!ok)
                    out << at + QStringLiteral(": fails ") + key + QStringLiteral(" (") +
                               inner.join(QStringLiteral("; ")) + QLatin1Char(')');
            } else {
                out << at + QStringLiteral(": schema keyword not checked here: ") + key;
            }
        }
    }

    QJsonObject root_;
};

} // namespace tempograf_test
