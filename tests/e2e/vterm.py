"""A terminal emulator (libvterm, through ctypes) that the game's output is
fed into, so that tests judge what a window would show rather than the bytes
that got it there.

Rows and columns are counted from 0. Colours are 'default' (the terminal's
own) or a palette index (2 is green, 1 red, 0 black, 4 blue, 15 bright white).
Whether the cursor shows is told by libvterm only through a callback, which
is kept here.
"""

import ctypes
import ctypes.util

BOARD_ROWS = 25
BOARD_COLUMNS = 50
FULL_BLOCK = "\u2588"

# Colours a board cell may have in the classic palette: green or red on
# itself, so that the cell is solid; a marker's letter green on black.
GREEN, RED, BLACK = 2, 1, 0
MARKER_INKS = {"S": (GREEN, BLACK), "F": (GREEN, BLACK), "0": (GREEN, BLACK)}

# VTermColor: a 4-byte union whose first byte is the type.
_COLOR_INDEXED = 0x01
_COLOR_DEFAULT_FG = 0x02
_COLOR_DEFAULT_BG = 0x04


class _Pos(ctypes.Structure):
    _fields_ = [("row", ctypes.c_int), ("col", ctypes.c_int)]


class _Color(ctypes.Structure):
    _fields_ = [("type", ctypes.c_uint8), ("a", ctypes.c_uint8), ("b", ctypes.c_uint8), ("c", ctypes.c_uint8)]


class _Cell(ctypes.Structure):
    # VTermScreenCell: chars[6], width, a 4-byte bit-field of attributes
    # (aligned to 4), then the foreground and background colours.
    _fields_ = [
        ("chars", ctypes.c_uint32 * 6),
        ("width", ctypes.c_char),
        ("attrs", ctypes.c_uint32),
        ("fg", _Color),
        ("bg", _Color),
    ]


# VTermScreenCallbacks: eight function pointers, of which only settermprop
# is set; VTermValue is a union whose first member is the boolean.
_PROP_CURSORVISIBLE = 1
_SETTERMPROP = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.c_void_p)


class _ScreenCallbacks(ctypes.Structure):
    _fields_ = [
        ("damage", ctypes.c_void_p),
        ("moverect", ctypes.c_void_p),
        ("movecursor", ctypes.c_void_p),
        ("settermprop", _SETTERMPROP),
        ("bell", ctypes.c_void_p),
        ("resize", ctypes.c_void_p),
        ("sb_pushline", ctypes.c_void_p),
        ("sb_popline", ctypes.c_void_p),
    ]


def _library():
    path = ctypes.util.find_library("vterm") or "libvterm.so.0"
    lib = ctypes.CDLL(path)
    lib.vterm_new.restype = ctypes.c_void_p
    lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
    lib.vterm_free.argtypes = [ctypes.c_void_p]
    lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_set_size.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    lib.vterm_get_size.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    lib.vterm_input_write.restype = ctypes.c_size_t
    lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.vterm_obtain_screen.restype = ctypes.c_void_p
    lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
    lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_screen_enable_altscreen.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_screen_set_callbacks.argtypes = [ctypes.c_void_p, ctypes.POINTER(_ScreenCallbacks), ctypes.c_void_p]
    lib.vterm_screen_get_cell.restype = ctypes.c_int
    lib.vterm_screen_get_cell.argtypes = [ctypes.c_void_p, _Pos, ctypes.POINTER(_Cell)]
    lib.vterm_obtain_state.restype = ctypes.c_void_p
    lib.vterm_obtain_state.argtypes = [ctypes.c_void_p]
    lib.vterm_state_get_cursorpos.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Pos)]
    return lib


_lib = None


def _get_library():
    global _lib
    if _lib is None:
        _lib = _library()
    return _lib


if ctypes.sizeof(_Cell) != 40:  # the layout of libvterm 0.1's VTermScreenCell
    raise ImportError("unexpected VTermScreenCell layout: %d bytes" % ctypes.sizeof(_Cell))


class VTerm:
    def __init__(self, columns, rows):
        self._lib = _get_library()
        self._vt = self._lib.vterm_new(rows, columns)
        if not self._vt:
            raise MemoryError("vterm_new failed")
        self._lib.vterm_set_utf8(self._vt, 1)
        self._screen = self._lib.vterm_obtain_screen(self._vt)
        self._cursor_visible = True
        # Kept as long as libvterm may call them.
        self._on_property = _SETTERMPROP(self._property)
        self._callbacks = _ScreenCallbacks(settermprop=self._on_property)
        self._lib.vterm_screen_set_callbacks(self._screen, ctypes.byref(self._callbacks), None)
        # As terminals do, an alternate screen (mode 1049) of its own, which
        # leaves the normal screen as it was.
        self._lib.vterm_screen_enable_altscreen(self._screen, 1)
        self._lib.vterm_screen_reset(self._screen, 1)
        self._state = self._lib.vterm_obtain_state(self._vt)
        self.columns = columns
        self.rows = rows

    def _property(self, prop, value, _user):
        if prop == _PROP_CURSORVISIBLE:
            self._cursor_visible = bool(value[0])
        return 1

    def cursor_visible(self):
        """Whether the cursor shows (DECTCEM)."""
        return self._cursor_visible

    def close(self):
        if self._vt:
            self._lib.vterm_free(self._vt)
            self._vt = None

    def __del__(self):
        self.close()

    def feed(self, data):
        """What the terminal receives (from a pty master: line ends are
        already CR LF)."""
        data = bytes(data)
        while data:
            taken = self._lib.vterm_input_write(self._vt, data, len(data))
            data = data[taken:]

    def resize(self, columns, rows):
        self._lib.vterm_set_size(self._vt, rows, columns)
        self.columns = columns
        self.rows = rows

    def cell(self, row, column):
        """(character, foreground, background) of one cell; the character is
        '' for the second column of a wide one."""
        cell = _Cell()
        if not self._lib.vterm_screen_get_cell(self._screen, _Pos(row, column), ctypes.byref(cell)):
            raise IndexError((row, column))
        text = ""
        for code in cell.chars:
            if code == 0:
                break
            if code == 0xFFFFFFFF:  # the column a wide character covers
                return "", _colour(cell.fg, _COLOR_DEFAULT_FG), _colour(cell.bg, _COLOR_DEFAULT_BG)
            text += chr(code)
        text = text or " "  # never written, or erased
        return text, _colour(cell.fg, _COLOR_DEFAULT_FG), _colour(cell.bg, _COLOR_DEFAULT_BG)

    def reversed(self, row, column):
        """Whether a cell shows in reverse video (the attributes' sixth bit,
        after bold, underline's two, italic and blink)."""
        cell = _Cell()
        if not self._lib.vterm_screen_get_cell(self._screen, _Pos(row, column), ctypes.byref(cell)):
            raise IndexError((row, column))
        return bool(cell.attrs & (1 << 5))

    def text(self, row):
        """One row's characters, trailing blanks left out."""
        return "".join(self.cell(row, c)[0] for c in range(self.columns)).rstrip(" ")

    def screen(self):
        return "\n".join(self.text(row) for row in range(self.rows))

    def cursor(self):
        """(row, column) of the cursor."""
        pos = _Pos()
        self._lib.vterm_state_get_cursorpos(self._state, ctypes.byref(pos))
        return pos.row, pos.col

    def board(self):
        """The 25 x 50 board in the top rows, each board cell two columns:
        'S', 'F' or '0' for that letter followed by a blank in the marker's
        colours (MARKER_INKS), 'green' or 'red' for a pair of full blocks in
        that colour on itself, 'fog' for two blanks in the terminal's own
        colours; anything
        else is described as it is, so that it compares unequal."""
        if self.rows < BOARD_ROWS or self.columns < 2 * BOARD_COLUMNS:
            raise AssertionError("the window is too small to hold the board")
        cells = []
        for row in range(BOARD_ROWS):
            line = []
            for column in range(BOARD_COLUMNS):
                left = self.cell(row, 2 * column)
                right = self.cell(row, 2 * column + 1)
                line.append(_board_cell(left, right))
            cells.append(line)
        return cells


def _colour(colour, default_flag):
    if colour.type & default_flag:
        return "default"
    if colour.type & _COLOR_INDEXED:
        return colour.a
    return "#%02x%02x%02x" % (colour.a, colour.b, colour.c)


def _board_cell(left, right):
    names = {GREEN: "green", RED: "red"}
    if left[0] in MARKER_INKS and left[1:] == MARKER_INKS[left[0]] and right == (" ",) + MARKER_INKS[left[0]]:
        return left[0]
    if left[0] == FULL_BLOCK and left == right and left[2] == left[1] and left[1] in names:
        return names[left[1]]
    if left == right == (" ", "default", "default"):
        return "fog"
    return "odd %r %r" % (left, right)


def player(board):
    """The (row, column) of every '0' on a board."""
    return [(r, c) for r, line in enumerate(board) for c, cell in enumerate(line) if cell == "0"]


def whole_board(vt):
    """The board when the window shows all of it, every cell a board cell,
    'F' in the bottom-right corner and the player or 'S' in the top-left;
    None while it is not (not yet, or only partly, drawn)."""
    if vt.rows < BOARD_ROWS or vt.columns < 2 * BOARD_COLUMNS:
        return None
    cells = vt.board()
    valid = {"S", "F", "0", "green", "red"}
    if any(cell not in valid for line in cells for cell in line):
        return None
    if cells[0][0] not in ("S", "0") or cells[BOARD_ROWS - 1][BOARD_COLUMNS - 1] != "F":
        return None
    return cells
