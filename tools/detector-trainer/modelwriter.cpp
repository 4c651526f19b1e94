/*
 * Serialises trained classifiers as plain text for the detection module. WriteRbfModel and
 * WriteLinearModel each emit a header of key/value lines, then an SV section in which every line
 * is a coefficient followed by sparse index:value nodes. WritePcaFile emits the eigenvalues and
 * then the basis transposed to one row per input dimension. Each writer opens its file through
 * Open and returns false when the file cannot be opened or the stream records an error.
 */
#include "tools/detector-trainer/modelwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const std::string& path)
{
    // The deleter is fclose, so every early return closes the file; a failed fopen yields a null
    // handle, which callers test before writing.
    File f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return f;
}

// Feature values are already multiples of 1e-4, so four decimals give the
// module exactly the node values the trainer used.
void WriteNodes(std::FILE* f, const float* row, int dim)
{
    // Zero features are skipped to keep the nodes sparse; a row of all zeros yields only the
    // newline.
    for (int k = 0; k < dim; ++k)
        if (row[k] != 0.0f) std::fprintf(f, " %d:%.4f", k, row[k]);
    std::fputc('\n', f);
}

}  // namespace

bool WriteRbfModel(const std::string& path, const TrainingSet& data, const KernelSolution& solution, double gamma)
{
    std::vector<int> pos, neg;
    for (int i = 0; i < data.Size(); ++i) {
        // A zero coefficient marks a non-support vector, which is dropped; the label sign picks
        // the group, so nr_sv matches the order written below.
        if (solution.coef[i] == 0) continue;
        (data.y[i] > 0 ? pos : neg).push_back(i);
    }
    File f = Open(path);
    if (!f) return false;
    std::fprintf(f.get(), "svm_type c_svc\nkernel_type rbf\ngamma %.9g\nnr_class 2\ntotal_sv %zu\nrho %.9g\n"
                          "label 1 -1\nnr_sv %zu %zu\nSV\n",
                 gamma, pos.size() + neg.size(), solution.rho, pos.size(), neg.size());
    // Positives go before negatives to match the header's "label 1 -1" and "nr_sv" order.
    for (const auto* group : {&pos, &neg}) {
        for (int i : *group) {
            std::fprintf(f.get(), "%.9g", solution.coef[i]);
            WriteNodes(f.get(), data.Row(i), data.dim);
        }
    }
    // Success means no stream error was recorded during the writes above.
    return std::ferror(f.get()) == 0;
}

bool WriteLinearModel(const std::string& path, const LinearSolution& solution)
{
    // Scale the weights into the range whose fixed-point products stay exact
    // in 32 bits (|value| <= 4.6), moving the scale into the coefficient.
    double max = 0;
    for (double w : solution.w) max = std::max(max, std::fabs(w));
    // Example: a largest magnitude of 9.2 gives scale 2, so the largest written weight is 4.6 and
    // the header coefficient carries the 2; all-zero weights keep scale 1.
    const double scale = max > 0 ? max / 4.6 : 1.0;
    File f = Open(path);
    if (!f) return false;
    std::fprintf(f.get(), "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 1\nrho %.9g\nlabel 1 -1\n"
                          "nr_sv 1 0\nSV\n%.9g",
                 solution.rho, scale);
    for (size_t k = 0; k < solution.w.size(); ++k) {
        const double v = solution.w[k] / scale;
        // Magnitudes below 0.00005 would print as zero at four decimals and are omitted.
        if (std::fabs(v) >= 0.00005) std::fprintf(f.get(), " %zu:%.4f", k, v);
    }
    std::fputc('\n', f.get());
    return std::ferror(f.get()) == 0;
}

bool WritePcaFile(const std::string& path, int dim, int count, const std::vector<double>& values,
                  const std::vector<double>& basis)
{
    File f = Open(path);
    if (!f) return false;
    std::fprintf(f.get(), "%d %d\n", dim, count);
    // Values are separated by single spaces, with none before the first.
    for (int k = 0; k < count; ++k) std::fprintf(f.get(), "%s%.9g", k ? " " : "", values[k]);
    std::fputc('\n', f.get());
    for (int i = 0; i < dim; ++i) {
        // The basis is stored with column k at offset k*dim, so element (i, k) sits at k*dim + i;
        // row i gathers coordinate i of every axis.
        for (int k = 0; k < count; ++k) std::fprintf(f.get(), "%s%.9g", k ? " " : "", basis[static_cast<size_t>(k) * dim + i]);
        std::fputc('\n', f.get());
    }
    return std::ferror(f.get()) == 0;
}
