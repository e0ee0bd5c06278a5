#pragma once
// min ‖A·x − b‖ over x ≥ 0 (Lawson and Hanson's active-set method, "Solving Least Squares
// Problems", 1974, ch. 23): the columns of A that help enter one at a time, those that
// would turn negative leave, until no column left out can lower the residual.
//   A = [[1, 0], [0, 1]], b = [2, −1] -> x = [2, 0]
// A: rows × cols, column after column. Columns that are all zero stay at 0.

#include <cstddef>
#include <vector>

namespace tsc::fit {

std::vector<double> nonNegativeLeastSquares(const std::vector<double>& A, std::size_t rows,
                                            std::size_t cols, const std::vector<double>& b);

} // namespace tsc::fit
