/* The sort that libimagequant's palette ordering gets on Linux, for the Windows build of libimagequant.
 *
 * libimagequant puts its palette in order of popularity with qsort() and a comparison that never says "equal", so
 * colours of the same popularity (common in flat artwork) come out in whatever order the C library's qsort() leaves
 * them. glibc sorts small arrays with a top-down merge sort; the Windows C runtime's qsort() is a quicksort. The two
 * gave the same colours at different palette indices, so one sprite made two different files. Built with
 * -Dqsort=tellura_iq_qsort, libimagequant gets this merge sort, which takes the same steps as glibc's: the first
 * half is n / 2 elements, and a merge takes from the first half whenever the comparison says <= 0. */

#include <stdlib.h>
#include <string.h>

static void merge_sort(char* base, size_t n, size_t size, int (*compare)(const void*, const void*), char* scratch) {
    if (n <= 1)
        return;
    size_t n1 = n / 2, n2 = n - n1;
    char *b1 = base, *b2 = base + n1 * size, *out = scratch;
    merge_sort(b1, n1, size, compare, scratch);
    merge_sort(b2, n2, size, compare, scratch);
    while (n1 > 0 && n2 > 0) {
        if (compare(b1, b2) <= 0) {
            memcpy(out, b1, size);
            b1 += size;
            --n1;
        } else {
            memcpy(out, b2, size);
            b2 += size;
            --n2;
        }
        out += size;
    }
    if (n1 > 0)
        memcpy(out, b1, n1 * size);
    memcpy(base, scratch, (n - n2) * size); /* what is left of the second half is in place already */
}

void tellura_iq_qsort(void* base, size_t n, size_t size, int (*compare)(const void*, const void*)) {
    if (n <= 1 || size == 0)
        return;
    char* scratch = malloc(n * size);
    if (!scratch)
        abort(); /* a palette of at most 256 entries: never */
    merge_sort(base, n, size, compare, scratch);
    free(scratch);
}
