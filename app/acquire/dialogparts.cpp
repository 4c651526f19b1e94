/*
 * Small factories for the acquisition dialogs' widgets. Each button gets an 80×26 minimum size. A
 * row pushes its buttons to the right with a leading stretch, and the row layout stays unparented
 * until the caller adds it to a layout.
 */
#include "app/acquire/dialogparts.h"

#include "platform/ui/iconbutton.h"

#include <QHBoxLayout>
#include <QLabel>

CIconButton* DialogButton(QWidget* parent, const QString& text, const char* icon)
{
    auto* button = new CIconButton(text, parent);
    if (icon)
        button->SetButtonIcons(QIcon(icon), CIconButton::IconLeft);
    button->setMinimumSize(80, 26);
    return button;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

QLabel* PlainLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(parent);
    // Plain text format keeps a driver string containing "<" or "&" from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* PlainFieldLabel(QWidget* parent, const QString& text, QWidget* field)
{
    // A label with a buddy reads "&" as a mnemonic mark; "&&" shows one.
    QLabel* label = PlainLabel(parent, QString(text).replace('&', "&&"));
    label->setBuddy(field);
    return label;
}
