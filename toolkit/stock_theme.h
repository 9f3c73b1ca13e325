// The look and language of Qt's own windows that the program shows (the file chooser and
// the tooltips): the skin's dark colours, and Qt's texts in the program's language.
//
// Qt's texts are looked up through the resource manager's text resolver under the key
// "${qt:" + Qt's English text + "}" (for example "${qt:Look in:}"); a key the language
// table lacks leaves Qt's own text.
#pragma once

#include <QPalette>

namespace DuiLib {

// The skin's colours as a palette for Qt's widgets: window, panels, borders, text,
// secondary text and the accent for selections.
QPalette StockWindowPalette();
// Makes Qt's texts follow the program's language (once per application).
void InstallStockTranslator();
// Gives the tooltips the skin's panel and text colours instead of Qt's light yellow, when
// the platform's theme has put its own (the program's windows call it as they open and
// before each tip).
void UseSkinToolTipColours();

}  // namespace DuiLib
