#ifndef MILLROOK_SHEET_VIEW_ABI_H
#define MILLROOK_SHEET_VIEW_ABI_H
/* The kernel's interface to its sheet view module (libkernel_ui.so beside libkernel.so): the kernel hands the
   module a sheet as a table of functions over its own model and the module shows it modally. Plain C, so the
   module needs nothing of the kernel but this header. Texts are NUL-terminated UTF-16; a text the kernel returns
   is valid until the kernel's next call. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KERNEL_UI_ABI_VERSION 4

enum KernelUiControlKind {
  KERNEL_UI_EDIT = 0,
  KERNEL_UI_CHECK_BOX = 1,
  KERNEL_UI_COMBO_BOX = 2,
  KERNEL_UI_RADIO = 3, /* one button of a group: consecutive buttons of one parameter; `text` is the button's */
  KERNEL_UI_LIST_ROW = 4 /* a row of a page shown as a list; its cells come through listCell */
};

typedef struct KernelUiControl {
  int32_t parameter; /* the string id of the parameter's name */
  int32_t kind;      /* KernelUiControlKind */
  const uint16_t* label;
  const uint16_t* text;
  int32_t check; /* 0 unchecked, 1 checked, 2 indeterminate */
  int32_t selection;
  int32_t enabled;
  int32_t syntaxOk;
  int32_t itemCount;
  /* The tooltip of the control; null for none (the page's tooltips are off). */
  const uint16_t* tip;
  /* 1 while the page keeps the control and its label out of sight. */
  int32_t hidden;
  /* The font the control shows its text in: a face name, null for the sheet's own font; a height in pixels
     (negative: of the characters, positive: of the cell, 0: the face's default size), a weight from 100 to 900
     (0: normal) and italic (1). */
  const uint16_t* fontFace;
  int32_t fontHeight;
  int32_t fontWeight;
  int32_t fontItalic;
} KernelUiControl;

typedef struct KernelUiSheet {
  int32_t version; /* KERNEL_UI_ABI_VERSION */
  void* context;
  /* The default button is pressed after this many milliseconds; 0 never. */
  int32_t autoAcceptMilliseconds;
  const uint16_t* (*caption)(void* context);
  /* The tabs, then the advanced page as the last page. */
  int32_t (*pageCount)(void* context);
  const uint16_t* (*pageTitle)(void* context, int32_t page);
  /* A page shown as one list of rows has columns; the others none. */
  int32_t (*listColumnCount)(void* context, int32_t page);
  const uint16_t* (*listColumnTitle)(void* context, int32_t page, int32_t column);
  int32_t (*listRowCount)(void* context, int32_t page);
  const uint16_t* (*listCell)(void* context, int32_t page, int32_t row, int32_t column);
  /* The page becomes the one the user sees: its controls show the parameters. */
  void (*activate)(void* context, int32_t page);
  int32_t (*controlCount)(void* context, int32_t page);
  void (*control)(void* context, int32_t page, int32_t index, KernelUiControl* out);
  const uint16_t* (*controlItem)(void* context, int32_t page, int32_t index, int32_t item);
  /* The user changed the control: what it now holds. */
  void (*edit)(void* context, int32_t page, int32_t index, const uint16_t* text, int32_t check, int32_t selection);
  /* The user left the control: its entry is written to the plan and the page refreshed. */
  void (*apply)(void* context, int32_t page, int32_t index);
  /* OK: 1 when every page took its entries; else 0, with the page and control that refused them. */
  int32_t (*accept)(void* context, int32_t* page, int32_t* index);
  /* The page's colour button, a swatch that shows a colour (red in the low byte, then green, then blue): 1 with
     the colour, 0 for a page without one. Asked again whenever the page is refreshed. */
  int32_t (*colourButton)(void* context, int32_t page, uint32_t* colour);
  /* A drag over an edit control that offers text (1) and `fileCount` files: 1 when a drop would be taken. */
  int32_t (*dragEnter)(void* context, int32_t page, int32_t index, int32_t offersText, int32_t fileCount);
  /* Dropped: the text (null for none) and the files' full paths (null-terminated array, null for none). 1 when
     the control took the drop as its entry and wrote it to the plan. */
  int32_t (*drop)(void* context, int32_t page, int32_t index, const uint16_t* text, const uint16_t* const* files);
  /* The page's list of recently used tools: the entry count, or -1 for a page without one, with the entry
     shown chosen (-1 none) and whether the list can be used (1). */
  int32_t (*recentToolCount)(void* context, int32_t page, int32_t* selected, int32_t* enabled);
  const uint16_t* (*recentTool)(void* context, int32_t page, int32_t item);
  /* The user chose an entry: its tool goes into the plan's parameters; 1 when it was taken. */
  int32_t (*chooseRecentTool)(void* context, int32_t page, int32_t item);
  /* The page's picture (a tool page's cutter), drawn `width` by `height` pixels into `pixels`, rows from the
     top, each pixel 0xAARRGGBB: 1 when drawn, 0 for a page without one or when it cannot be drawn. Asked again
     whenever the page is refreshed. Null for a sheet without pictures. */
  int32_t (*picture)(void* context, int32_t page, int32_t width, int32_t height, uint32_t* pixels);
  /* A value the page shows that no parameter holds (a tool page's required body length): its text, with its
     label and whether it shows now (`hidden` 1 while it is out of sight); null for a page without one. Null
     for a sheet without such values. */
  const uint16_t* (*readout)(void* context, int32_t page, const uint16_t** label, int32_t* hidden);
} KernelUiSheet;

/* The module's exports. Each answers -1 when it cannot show anything (no display, wrong thread). */
typedef int32_t (*KernelUiShowSheet)(const KernelUiSheet* sheet); /* 1 OK, 2 Cancel */
typedef int32_t (*KernelUiMessageBox)(const uint16_t* text, const uint16_t* caption, int32_t style);
/* Open or save dialog. `filters` holds description and patterns alternately, each followed by a newline;
   `filterIndex` is 1-based, 0 for none. 1: a file was chosen, its path in `chosen` (at most `capacity` units
   with the NUL); 0: cancelled. */
typedef int32_t (*KernelUiFileDialog)(int32_t open, const uint16_t* fileName, const uint16_t* filters,
                                      int32_t filterIndex, const uint16_t* defaultExtension, uint16_t* chosen,
                                      int32_t capacity);
/* One line of text: 1 with the text in `value` (at most `capacity` units with the NUL), 0 when cancelled. */
typedef int32_t (*KernelUiInputBox)(const uint16_t* title, const uint16_t* prompt, uint16_t* value, int32_t capacity);
/* Three buttons with the caller's texts, the `focused` one (0-2) first in line: 999, 1000 or 1001 for the
   button pressed, 2 when the box was closed. */
typedef int32_t (*KernelUiThreeButtons)(const uint16_t* caption, const uint16_t* first, const uint16_t* second,
                                        const uint16_t* third, int32_t focused, const uint16_t* message);
#define KERNEL_UI_SHOW_SHEET "kernel_ui_show_sheet"
#define KERNEL_UI_FILE_DIALOG "kernel_ui_file_dialog"
#define KERNEL_UI_INPUT_BOX "kernel_ui_input_box"
#define KERNEL_UI_THREE_BUTTONS "kernel_ui_three_buttons"
#define KERNEL_UI_MESSAGE_BOX "kernel_ui_message_box"

#ifdef __cplusplus
}
#endif

#endif
