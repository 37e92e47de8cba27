
**** Pre-formatted input block for module My-Mod ****

*******************************************************************************
Item: My_Mod_Zeta_Type_SEQUENCE
TableIndex: 4
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: My_Mod_Zeta_Type_SEQUENCE_a_SEQUENCE_OF
TableIndex: 16
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: My_Mod_Zeta_Type_SEQUENCE_a_SEQUENCE_OF_SEQUENCE_OF
TableIndex: 22
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: My_Mod_Zeta_Type_SEQUENCE_a_SEQUENCE_OF_SEQUENCE_OF_INTEGER
TableIndex: 28
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: My_Mod_Zeta_Type_SEQUENCE_b_BOOLEAN
TableIndex: 38
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: My_Mod_Alpha_BIT_STRING
TableIndex: 71
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: My_Mod_Choice_T_CHOICE
TableIndex: 81
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: My_Mod_Choice_T_CHOICE_x_NULL
TableIndex: 91
BaseType: NULL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************

**** Pre-formatted input block for module Other ****

*******************************************************************************
Item: Other_Ext_INTEGER
TableIndex: 4
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
