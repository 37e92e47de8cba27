
**** Pre-formatted input block for module Z ****

