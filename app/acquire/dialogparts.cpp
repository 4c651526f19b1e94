#include "app/acquire/dialogparts.h"

#include "platform/ui/iconbutton.h"

#include <QHBoxLayout>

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
