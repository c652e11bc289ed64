/* Peer of the vector writers' benchmark for a whole plot: PLplot's pdf
   device writes an axis system with number labels (plenv), three texts
   (pllab) and ten curves of 100,000 points over x in 0..10,
   y_k = 0.9 sin(0.2 pi (k + 1) x + 0.3 k) (0.8 + 0.2 cos(0.0173 i)) (plline),
   the same plot as the benchmark's.
   Usage: plplot_plot FILE. Prints "pdf SECONDS BYTES". */
#include <math.h>
#include <plplot.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#define CURVES 10
#define POINTS 100000

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const double pi = 3.14159265358979323846;
    PLFLT* x = malloc(sizeof(PLFLT) * POINTS);
    PLFLT* y = malloc(sizeof(PLFLT) * CURVES * POINTS);
    if (x == NULL || y == NULL) return 1;
    for (int i = 0; i < POINTS; ++i) x[i] = 10.0 * i / (POINTS - 1);
    for (int c = 0; c < CURVES; ++c) {
        for (int i = 0; i < POINTS; ++i)
            y[c * POINTS + i] = 0.9 * sin(0.2 * pi * (c + 1) * x[i] + 0.3 * c) * (0.8 + 0.2 * cos(0.0173 * i));
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    plsdev("pdf");
    plsfnam(argv[1]);
    plinit();
    plenv(0.0, 10.0, -1.0, 1.0, 0, 0);
    pllab("x", "y", "Ten curves of 100000 points");
    for (int c = 0; c < CURVES; ++c) plline(POINTS, x, y + c * POINTS);
    plend();
    clock_gettime(CLOCK_MONOTONIC, &t1);
    struct stat st;
    if (stat(argv[1], &st) != 0) return 1;
    printf("pdf %.6f %lld\n", (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9, (long long)st.st_size);
    free(x);
    free(y);
    return 0;
}
