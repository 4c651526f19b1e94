// Values between a dialog's members and its edit fields. Saving parses every
// field first and assigns the members only when all of them are accepted, so a
// refused OK (or Cancel after it) leaves the members as they were.
#pragma once

#include "platform/base/cstring.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLineEdit;

class CDataExchange {
public:
    enum Mode {
        Show,   // members into the controls
        Save,   // controls into the members; a refusal prompts
        Quiet,  // as Save, but a refusal only stops the exchange
    };
    explicit CDataExchange(Mode mode) : m_mode(mode) {}

    bool Saving() const { return m_mode != Show; }
    bool Failed() const { return m_bFailed; }
    // Refuses field: the first refusal prompts and takes the focus back to
    // the field; later fields are not looked at.
    void Fail(QLineEdit* field, const CString& prompt);
    // Assignments wait until every field was accepted.
    void Defer(std::function<void()> assign) { m_assign.push_back(std::move(assign)); }
    // Runs the deferred assignments when nothing was refused.
    bool Commit();

private:
    Mode m_mode;
    bool m_bFailed = false;
    std::vector<std::function<void()>> m_assign;
};

// Parsers shared by the exchange and the rules that read one field; empty on
// text that is not a value of the type (a float must be finite).
std::optional<long long> ParseInteger(const CString& text);
std::optional<float> ParseFloat(const CString& text);
// "%.6g": six significant digits, as floats are shown.
CString FormatFloat(float value);

// 8-bit fields accept 0..255; with a range, only that. Every refusal names
// the field's range.
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::uint8_t& value, int min = 0, int max = 255);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::int32_t& value);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::int32_t& value, std::int32_t min, std::int32_t max);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::uint32_t& value);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::uint32_t& value, std::uint32_t min, std::uint32_t max);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, float& value);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, float& value, float min, float max);
// A check box: 0 or 1.
void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& value);
