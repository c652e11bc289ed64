/* Peer of the vector writers' benchmark: PLplot writes the same polyline of
   1,000,000 segments, x_i = i / 10^6, y_i = 0.5 + 0.4 sin(0.001 i) cos(0.0173 i),
   across the plotting area, with one of its file devices (pdf, svg, ps).
   Usage: plplot_polyline DEVICE FILE. Prints "DEVICE SECONDS BYTES". */
#include <math.h>
#include <plplot.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#define SEGMENTS 1000000

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s DEVICE FILE\n", argv[0]);
        return 2;
    }
    PLFLT* x = malloc(sizeof(PLFLT) * (SEGMENTS + 1));
    PLFLT* y = malloc(sizeof(PLFLT) * (SEGMENTS + 1));
    if (x == NULL || y == NULL) return 1;
    for (int i = 0; i <= SEGMENTS; ++i) {
        x[i] = i / 1e6;
        y[i] = 0.5 + 0.4 * sin(0.001 * i) * cos(0.0173 * i);
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    plsdev(argv[1]);
    plsfnam(argv[2]);
    plinit();
    pladv(0);
    plvpor(0.0, 1.0, 0.0, 1.0);
    plwind(0.0, 1.0, 0.0, 1.0);
    plline(SEGMENTS + 1, x, y);
    plend();
    clock_gettime(CLOCK_MONOTONIC, &t1);
    struct stat st;
    if (stat(argv[2], &st) != 0) return 1;
    printf("%s %.6f %lld\n", argv[1], (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9,
           (long long)st.st_size);
    free(x);
    free(y);
    return 0;
}
