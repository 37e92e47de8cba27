
**** Pre-formatted input block for module M ****

*******************************************************************************
Item: M_T_SEQUENCE
TableIndex: 4
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: M_T_SEQUENCE_a_INTEGER
TableIndex: 16
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: M_T_SEQUENCE_b_BOOLEAN
TableIndex: 50
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: M_T_SEQUENCE_c_EXPLICIT
TableIndex: 58
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: M_T_SEQUENCE_c_INTEGER
TableIndex: 82
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: M_I_INTEGER
TableIndex: 93
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
