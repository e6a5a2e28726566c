#pragma once

#include <string>


namespace quarvel::app {

class Modal;

// The hyperlink dialog's form, inside a two-column table: the shown text, then the address,
// each a one-line field edited in place.
void hyperlink_form(std::string& display, std::string& link);

// The dialog that inserts a new hyperlink at the caret: both texts empty.
Modal insert_hyperlink_dialog();
// The dialog that edits a hyperlink with this address and text.
Modal edit_hyperlink_dialog(std::string link, std::string display);

}
