#pragma once

#include "gui/Page.h"

namespace orvan {

// A page shown in a non-modal dialog above the base page; its children go into the
// dialog's page item "childLocation".
class Popup : public Page
{
    Q_OBJECT

public:
    explicit Popup(QObject* parent = nullptr);

    Type getType() const override { return Page::Popup; }
    QQuickItem* getItem() const override;
};

} // namespace orvan
