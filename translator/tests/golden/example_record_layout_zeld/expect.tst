
**** Pre-formatted input block for module Customer-Record-Layout ****

*******************************************************************************
Item: Customer_Record_Layout_Marker_OCTET_STRING
TableIndex: 28
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_File_SEQUENCE_OF
TableIndex: 60
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE
TableIndex: 100
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_customer_id_INTEGER
TableIndex: 136
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_branch_CharacterString
TableIndex: 170
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_opened_CharacterString
TableIndex: 214
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_surname_CharacterString
TableIndex: 248
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_given_name_CharacterString
TableIndex: 282
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_title_CharacterString
TableIndex: 316
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_birth_date_CharacterString
TableIndex: 350
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_gender_CharacterString
TableIndex: 384
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_vip_BOOLEAN
TableIndex: 418
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_phone_CharacterString
TableIndex: 484
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_email_CharacterString
TableIndex: 518
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_credit_limit_INTEGER
TableIndex: 552
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_balance_INTEGER
TableIndex: 586
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_currency_CharacterString
TableIndex: 620
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_notes_OCTET_STRING
TableIndex: 688
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_photo_OCTET_STRING
TableIndex: 720
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_transactions_SEQUENCE_OF
TableIndex: 752
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Customer_Record_SEQUENCE_trailer_NULL
TableIndex: 792
BaseType: NULL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Account_Status_ENUMERATED
TableIndex: 825
BaseType: ENUMERATED
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Address_SEQUENCE
TableIndex: 859
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Address_SEQUENCE_street_CharacterString
TableIndex: 895
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Address_SEQUENCE_house_number_INTEGER
TableIndex: 929
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Address_SEQUENCE_postcode_CharacterString
TableIndex: 963
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Address_SEQUENCE_city_CharacterString
TableIndex: 997
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Address_SEQUENCE_country_CharacterString
TableIndex: 1031
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Address_SEQUENCE_region_CharacterString
TableIndex: 1065
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Payment_SEQUENCE
TableIndex: 1076
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Payment_SEQUENCE_paid_on_CharacterString
TableIndex: 1112
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Payment_SEQUENCE_amount_INTEGER
TableIndex: 1146
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Payment_Method_ENUMERATED
TableIndex: 1191
BaseType: ENUMERATED
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Transaction_SEQUENCE
TableIndex: 1249
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Transaction_SEQUENCE_posted_CharacterString
TableIndex: 1285
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Transaction_SEQUENCE_amount_INTEGER
TableIndex: 1329
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Transaction_SEQUENCE_reference_CharacterString
TableIndex: 1363
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Transaction_SEQUENCE_counterparty_CharacterString
TableIndex: 1397
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Customer_Record_Layout_Transaction_Kind_ENUMERATED
TableIndex: 1432
BaseType: ENUMERATED
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
