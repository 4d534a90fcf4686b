// Stand-in for the Geometric Tools Engine matrix: NumRows x NumCols elements stored row by row,
// M(r, c) is the element in row r and column c. A default-constructed matrix is zero.
#pragma once

#include <array>

namespace gte {

template <int NumRows, int NumCols, typename Real> class Matrix {
    static_assert(NumRows > 0 && NumCols > 0, "a matrix has at least one row and one column");

public:
    Matrix() { MakeZero(); }

    Real& operator()(int row, int col) { return m_table[row * NumCols + col]; }
    const Real& operator()(int row, int col) const { return m_table[row * NumCols + col]; }

    void MakeZero() { m_table.fill(Real(0)); }

    // Ones on the main diagonal, zeros elsewhere.
    void MakeIdentity() {
        MakeZero();
        for (int i = 0; i < NumRows && i < NumCols; ++i) {
            (*this)(i, i) = Real(1);
        }
    }

    static Matrix Zero() { return Matrix(); }

    static Matrix Identity() {
        Matrix m;
        m.MakeIdentity();
        return m;
    }

private:
    std::array<Real, NumRows * NumCols> m_table;
};

static_assert(sizeof(Matrix<3, 3, double>) == 9 * sizeof(double), "nine doubles, nothing else");

} // namespace gte
