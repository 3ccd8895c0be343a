/* A classification library with only its model entry. */
__attribute__((visibility("default"))) int initNorvSmartPredictTool(int width, int height,
                                                                     const char *path)
{
    (void)width;
    (void)height;
    (void)path;
    return 0;
}
