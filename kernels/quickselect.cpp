#include "kernels/quickselect.h"

#include "runtime/interrupt_poll.h"

namespace quillet {
namespace {

// Ranges of at most this many elements are finished by insertion sort.
constexpr int32_t kSmallRange = 16;
// Elements classified at a time by the block partition.
constexpr int32_t kBlock = 64;

inline void swapAt(double* a, int32_t i, int32_t j) {
    const double t = a[i];
    a[i] = a[j];
    a[j] = t;
}

void insertionSort(double* a, int32_t lo, int32_t hi) {
    for (int32_t i = lo + 1; i <= hi; ++i) {
        const double v = a[i];
        int32_t j = i;
        while (j > lo && v < a[j - 1]) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = v;
    }
}

// Moves the median of a[lo], a[mid], a[hi] to a[lo], leaving
// a[lo + 1] <= a[lo] <= a[hi].
void medianOfThreeToFront(double* a, int32_t lo, int32_t hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (a[hi] < a[mid]) swapAt(a, hi, mid);
    if (a[hi] < a[lo]) swapAt(a, hi, lo);
    if (a[lo] < a[mid]) swapAt(a, lo, mid);
    swapAt(a, mid, lo + 1);
}

// One double as a vector: the compiler turns a select between two of them
// into a minimum and a maximum instruction instead of a branch, and keeps
// the exact result of the comparison.
typedef double OneDouble __attribute__((vector_size(sizeof(double))));

// Orders a[i] <= a[j] by exchanging them or not, without a branch.
inline void orderPair(double* a, int32_t i, int32_t j) {
    const OneDouble x = {a[i]};
    const OneDouble y = {a[j]};
    const OneDouble low = y < x ? y : x;
    const OneDouble high = y < x ? x : y;
    a[i] = low[0];
    a[j] = high[0];
}

// Sorts a[first..first+4] with a fixed network of nine exchanges.
void sortFive(double* a, int32_t first) {
    double* g = a + first;
    orderPair(g, 0, 1);
    orderPair(g, 3, 4);
    orderPair(g, 2, 4);
    orderPair(g, 2, 3);
    orderPair(g, 0, 3);
    orderPair(g, 0, 2);
    orderPair(g, 1, 4);
    orderPair(g, 1, 3);
    orderPair(g, 1, 2);
}

// Moves the median of the medians of the groups of five in a[lo..hi] to
// a[lo]: each group's median is gathered at the front of the range and the
// median of those is selected in place.
void medianOfMediansToFront(const CallContext* ctx, double* a, int32_t lo, int32_t hi) {
    const int32_t groups = (hi - lo + 1) / 5;
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t first = lo + 5 * g;
        sortFive(a, first);
        swapAt(a, lo + g, first + 2);
    }
    quickselect(ctx, a + lo, groups, groups / 2);
    swapAt(a, lo, lo + groups / 2);
}

struct Split {
    int32_t lastLow;    // a[.. lastLow] <= pivot
    int32_t firstHigh;  // a[firstHigh ..] >= pivot; values between equal it
};

// Partitions a[first..last] around `pivot`, which a[lo] < first holds;
// everything in lo..first-1 is <= pivot and everything after last is >=
// pivot. Elements equal to the pivot are exchanged like any misplaced pair,
// so equal values split evenly. Blocks of elements are first classified
// without branches on the values (the comparisons only record offsets), then
// the misplaced pairs are exchanged; the rest is done by two scans.
Split partition(const CallContext* ctx, double* a, int32_t first, int32_t last, int32_t hi, double pivot) {
    uint8_t offLow[kBlock];
    uint8_t offHigh[kBlock];
    int32_t l = first;
    int32_t r = last;
    int32_t countLow = 0, countHigh = 0, startLow = 0, startHigh = 0;
    for (uint32_t pass = 1; r - l + 1 >= 2 * kBlock; ++pass) {
        if (pass % (PollBlock / kBlock) == 0) pollInterruptFlag(ctx);
        if (countLow == 0) {
            startLow = 0;
            for (int32_t t = 0; t < kBlock; ++t) {
                offLow[countLow] = static_cast<uint8_t>(t);
                countLow += !(a[l + t] < pivot);
            }
        }
        if (countHigh == 0) {
            startHigh = 0;
            for (int32_t t = 0; t < kBlock; ++t) {
                offHigh[countHigh] = static_cast<uint8_t>(t);
                countHigh += !(pivot < a[r - t]);
            }
        }
        const int32_t pairs = countLow < countHigh ? countLow : countHigh;
        for (int32_t t = 0; t < pairs; ++t)
            swapAt(a, l + offLow[startLow + t], r - offHigh[startHigh + t]);
        countLow -= pairs;
        countHigh -= pairs;
        startLow += pairs;
        startHigh += pairs;
        if (countLow == 0) l += kBlock;
        if (countHigh == 0) r -= kBlock;
    }
    // a[lo] (the pivot) stops the downward scan; the upward one is bounded.
    int32_t i = l - 1;
    int32_t j = r + 1;
    for (;;) {
        do ++i;
        while (i <= hi && a[i] < pivot);
        do --j;
        while (pivot < a[j]);
        if (j < i) break;
        swapAt(a, i, j);
    }
    return Split{j, i};
}

}  // namespace

double quickselect(const CallContext* ctx, double* a, int32_t n, int32_t k) {
    int32_t lo = 0;
    int32_t hi = n - 1;
    int64_t sizeTwoStepsBefore = n;
    for (int32_t step = 0; hi - lo + 1 > kSmallRange; ++step) {
        const int64_t size = hi - lo + 1;
        bool medianOfMedians = false;
        if (step > 0 && step % 2 == 0) {
            medianOfMedians = 2 * size > sizeTwoStepsBefore;
            sizeTwoStepsBefore = size;
        }
        Split split{};
        if (medianOfMedians) {
            medianOfMediansToFront(ctx, a, lo, hi);
            split = partition(ctx, a, lo + 1, hi, hi, a[lo]);
        } else {
            // a[lo + 1] and a[hi] are already on their sides.
            medianOfThreeToFront(a, lo, hi);
            split = partition(ctx, a, lo + 2, hi - 1, hi, a[lo]);
        }
        const int32_t j = split.lastLow;
        swapAt(a, lo, j);
        // a[lo..j-1] <= a[j] == pivot == a[j+1..firstHigh-1] <= a[firstHigh..hi]
        if (k < j) {
            hi = j - 1;
        } else if (k < split.firstHigh) {
            return a[k];
        } else {
            lo = split.firstHigh;
        }
    }
    insertionSort(a, lo, hi);
    return a[k];
}

}  // namespace quillet
