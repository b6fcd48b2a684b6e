# Response-time statistics: the figures of known samples and the "Süreler" window.
telyolu_add_test(tst_responsestats SOURCES tst_responsestats.cpp LIBS telyolu_stats_view)
