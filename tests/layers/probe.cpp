// Preprocessed by the layer checks with the one header MIRVO_PROBE names.
#include MIRVO_PROBE
