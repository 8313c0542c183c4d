#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace maze {

inline constexpr int MAZE_SIZE = 50;   // columns of the standard board
inline constexpr int MAZE_SIZE2 = 25;  // rows of the standard board

// Cell codes.
inline constexpr char WALL = '*';
inline constexpr char OPEN = '+';
inline constexpr char START = 'S';
inline constexpr char FINISH = 'F';
inline constexpr char PLAYER = '0';
// A path cell already walked, as the board is drawn while the trail is
// shown; never stored on a board.
inline constexpr char TRAIL = '.';
// A cell the player has not seen, as the board is drawn in fog; never
// stored on a board.
inline constexpr char FOG = ' ';

// A board's size in cells.
struct BoardSize {
    int rows = MAZE_SIZE2;
    int columns = MAZE_SIZE;
    friend bool operator==(const BoardSize&, const BoardSize&) = default;
};

// The maze every game had before sizes could be chosen, and still the one
// played unless another is asked for.
inline constexpr BoardSize standard_size{};

// A rectangle of cells stored row by row, indexed [row][column] with (0, 0)
// top left; made at the standard board's size unless told otherwise.
// Iterating a grid gives its rows.
template <typename T>
class Grid {
    // A flag is kept in a byte, so that a row can be handed out as a span.
    using Cell = std::conditional_t<std::is_same_v<T, bool>, unsigned char, T>;

public:
    Grid() : Grid(MAZE_SIZE2, MAZE_SIZE) {}
    Grid(int rows, int columns, T fill = T{})
        : rows_(rows),
          columns_(columns),
          cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), Cell(fill)) {}
    explicit Grid(BoardSize size, T fill = T{}) : Grid(size.rows, size.columns, fill) {}

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    BoardSize size() const { return {rows_, columns_}; }
    bool contains(int row, int column) const { return row >= 0 && row < rows_ && column >= 0 && column < columns_; }

    std::span<Cell> operator[](int row) { return {cells_.data() + offset(row), width()}; }
    std::span<const Cell> operator[](int row) const { return {cells_.data() + offset(row), width()}; }

    void fill(T value) { std::ranges::fill(cells_, Cell(value)); }

    template <typename Span>
    class RowIterator {
    public:
        using value_type = Span;
        using difference_type = std::ptrdiff_t;
        RowIterator() = default;
        RowIterator(typename Span::pointer at, std::size_t width) : at_(at), width_(width) {}
        Span operator*() const { return {at_, width_}; }
        RowIterator& operator++() {
            at_ += width_;
            return *this;
        }
        RowIterator operator++(int) {
            RowIterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const RowIterator&) const = default;

    private:
        typename Span::pointer at_ = nullptr;
        std::size_t width_ = 0;
    };

    RowIterator<std::span<Cell>> begin() { return {cells_.data(), width()}; }
    RowIterator<std::span<Cell>> end() { return {cells_.data() + cells_.size(), width()}; }
    RowIterator<std::span<const Cell>> begin() const { return {cells_.data(), width()}; }
    RowIterator<std::span<const Cell>> end() const { return {cells_.data() + cells_.size(), width()}; }

    friend bool operator==(const Grid&, const Grid&) = default;

private:
    std::size_t width() const { return static_cast<std::size_t>(columns_); }
    std::size_t offset(int row) const { return static_cast<std::size_t>(row) * width(); }

    int rows_ = 0;
    int columns_ = 0;
    std::vector<Cell> cells_;
};

// The board: a grid of cell codes.
using Board = Grid<char>;

}  // namespace maze
