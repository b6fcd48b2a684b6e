# The socket layer on its own.
telyolu_add_test(tst_net SOURCES tst_net.cpp LIBS telyolu_net)
