#pragma once
// The keyboard's frame on the board: none until the first arrow key, which
// frames tile 1; the arrows then move it over the three-by-three grid, held
// at its edges; Escape hides it. Enter, Return and keypad Enter press the
// framed tile as the mouse would (the window's part). Tiles are numbered 0
// to 8, row by row.

class KeyFrame {
public:
    enum class Arrow { Left, Right, Up, Down };

    // The framed tile, or -1 when no frame shows.
    int tile() const { return tile_; }
    bool shown() const { return tile_ >= 0; }

    void arrow(Arrow arrow);
    void hide() { tile_ = -1; }

private:
    int tile_ = -1;
};
