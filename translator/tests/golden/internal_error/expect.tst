
**** Pre-formatted input block for module A ****

*******************************************************************************
Item: A_T_T_SEQUENCE_OF
TableIndex: 4
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: A_T_T_SEQUENCE_OF_T_NULL
TableIndex: 10
BaseType: NULL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
